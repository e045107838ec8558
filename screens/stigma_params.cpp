// The heroine-parameter screen's values: read from the integer variables of the script's root
// list and written back to them.
#include "screens/stigma_mode.h"
#include "script/script_state.h"

namespace {
// The sum of a heroine's parts _01 to _05 (part _00 is read but not added), wrapping as 32-bit
// integers do.
int32_t parts_sum(const int32_t* vars, StigmaVar part00) {
  uint32_t sum = 0;
  for (int32_t k = 1; k <= 5; ++k) sum += uint32_t(vars[part00 + k]);
  return int32_t(sum);
}
}  // namespace

void CStigmaMode::ReadParams() {
  for (int32_t i = 0; i < kStigmaVars; ++i) FindScriptVar(&m_anVars[i], kStigmaVarNames[i], 0);
  if (m_nMode == 0) return;
  int32_t* v = m_anVars;
  v[kHeroAPrm] = parts_sum(v, kHeroA00);
  v[kHeroBPrm] = parts_sum(v, kHeroB00);
  v[kHeroCPrm] = parts_sum(v, kHeroC00);
  v[kHeroDPrm] = int32_t(uint32_t(v[kHeroAPrm]) + uint32_t(v[kHeroBPrm]) + uint32_t(v[kHeroCPrm]));
  v[kHeroEPrm] = v[kHeroE00];
}

void CStigmaMode::WriteParams() const {
  for (const StigmaGauge& g : kStigmaGaugeTable) {
    SetScriptIntVar(kStigmaVarNames[g.value], m_anVars[g.value]);
    SetScriptIntVar(kStigmaVarNames[g.shown], m_anVars[g.value]);
  }
}

bool CStigmaMode::Changed(int32_t gauge) const {
  const StigmaGauge& g = kStigmaGaugeTable[gauge];
  return m_anVars[g.value] != m_anVars[g.shown];
}
