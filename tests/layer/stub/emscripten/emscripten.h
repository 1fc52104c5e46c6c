// Stands in for Emscripten's header where the browser's backend is built
// natively for the tests: its entry points are plain functions here.
#pragma once

#define EMSCRIPTEN_KEEPALIVE
