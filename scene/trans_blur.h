// The blur transition's row paths, each of which draws the same picture; tests run every path the
// machine has against the others.
#pragma once

class CBuffer;

namespace trans {

// Best: AVX2 where the processor has it, else SSE2 where the build has it, else Plain.
enum class BlurPath { Best, Sse2, Plain };

// TransBlurSmear drawn by `path` (a path the build or the processor lacks falls back to Plain).
void BlurSmearOn(CBuffer* target, const CBuffer* source, float x, BlurPath path);

}  // namespace trans
