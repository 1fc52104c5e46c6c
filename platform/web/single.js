// The single page's module: it comes inside the page's script as base64
// (wasmBinaryFile, a data: URI), and is compiled and started as the script
// runs, before the browser parses the rest of the page (the recording).
// The runtime's own way fetches the data: URI and compiles it
// asynchronously, and the parser took the recording in between.
// Where a browser refuses to compile it at once, it is compiled as the
// runtime would.
Module.instantiateWasm = function (imports, receive) {
  // Emscripten 3.1.6 (Debian 12) names the data: URI before this call;
  // 3.1.69 (Debian 13) only after it, from findWasmBinary().
  const uri = typeof wasmBinaryFile === 'string' ? wasmBinaryFile : findWasmBinary();
  const bytes = Module.kvBytes(uri.slice(uri.indexOf(',') + 1));
  let module = null;
  try {
    module = new WebAssembly.Module(bytes);
  } catch (e) {
    WebAssembly.instantiate(bytes, imports).then(function (r) { receive(r.instance, r.module); },
                                                 function (why) { console.error('kvarlet: the program cannot start: ' + why); });
    return {};
  }
  const instance = new WebAssembly.Instance(module, imports);
  receive(instance, module);
  return instance.exports;
};
