// A line that tells the state of named controls, the same on every backend:
// a persistent canvas by a hash of its pixels, any other control by its
// place and caption. Two backends running the same program give the same
// lines tick by tick, which is how their pixels are compared.
#pragma once

#include "core/SysUtils.h"
#include "platform/PixelHash.h"

#include <span>

class TComponent;

namespace platform {

// "name=..." for each name, space separated: a picture whose graphic is a
// bitmap as "name=WxH#hash", any other control as "name@left,top'caption'"
// ("name?" when no component of `root`'s tree has that name).
String TraceOf(TComponent* root, std::span<const String> names);

} // namespace platform
