// The mosaic transition's paths, each of which draws the same picture; tests run every path the
// machine has against the plain form.
#pragma once

class CBuffer;

namespace trans {

// Best: AVX2 where the processor has it, else Sse2 (plain code where the build lacks SSE2).
enum class MosaicPath { Best, Sse2 };

// TransMosaic drawn by `path`.
void MosaicOn(CBuffer* target, const CBuffer* source, float x, MosaicPath path);

}  // namespace trans
