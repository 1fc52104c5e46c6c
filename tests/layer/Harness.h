// What the backend-neutral layer tests ask of the backend they run on:
// each harness (Qt, or the browser's backend over a stub page) gives it.
#pragma once

namespace harness {

// Lets the backend's event loop run for about this long (the stub page's
// clock advances exactly this much, firing the timeouts that fall due).
void RunFor(double ms);

} // namespace harness
