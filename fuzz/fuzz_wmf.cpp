// libFuzzer entry over the placeable-metafile reader: any input either
// parses into shapes whose point lists match their counts, or is refused
// with EInvalidGraphic. Nothing else may escape.
#include "core/SysUtils.h"
#include "core/WmfReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const core::wmf::Metafile mf = core::wmf::Read(std::span<const std::uint8_t>(data, size));
        for (const auto& shape : mf.shapes) {
            std::size_t total = 0;
            for (auto n : shape.counts)
                total += n;
            if (total != shape.points.size() || shape.window.extX == 0 || shape.window.extY == 0)
                std::abort();
        }
        for (int ppi : {96, 120, 600})
            (void)mf.SizeAtPpi(ppi);
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
