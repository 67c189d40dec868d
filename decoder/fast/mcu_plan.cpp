// SPDX-License-Identifier: MIT
#include "decoder/fast/mcu_plan.h"

#include "decoder/decoder_state.h"
#include "decoder/zigzag.h"

namespace {

// Where the coefficient goes whose zigzag position is k - 1: its natural place; for blocks whose
// other entries no writer reads, its place in the half-size corner (rows and columns 0 to 3), or
// else entry 63, which lies outside the corner; for blocks that nothing reads, entry 63 of the
// scratch block.
enum class Stored { ALL, CORNER, NONE };
constexpr ZigzagMap MakeZigzagMap(Stored stored) {
  ZigzagMap map{};
  for (int k = 0; k < 64; ++k) {
    int natural = ZIGZAG_ORDER[k];
    bool kept =
        stored == Stored::ALL || (stored == Stored::CORNER && natural / 8 < 4 && natural % 8 < 4);
    map[k + 1] = static_cast<uint8_t>(kept ? natural : 63);
  }
  return map;
}
constexpr ZigzagMap NATURAL_PLACES = MakeZigzagMap(Stored::ALL);
constexpr ZigzagMap CORNER_PLACES = MakeZigzagMap(Stored::CORNER);
constexpr ZigzagMap NO_PLACES = MakeZigzagMap(Stored::NONE);

// The plan with the first `read` blocks of the MCU stored at `blocks`, the others dropped into
// `scratch`.
void PlanBlocks(const Decode& decoder, McuPlan* plan, int16_t* blocks, int16_t* scratch, int read) {
  bool half = decoder.image.half_size != 0;
  int n = 0;
  for (int s = 0; s < decoder.frame.scan_component_count; ++s) {
    const ScanComponent& scan = decoder.frame.scan_components[s];
    const ComponentInfo& component = decoder.frame.components[scan.frame_index];
    for (int b = 0; b < component.block_count && n < MAX_PLANNED_BLOCKS; ++b, ++n) {
      BlockPlan& p = plan->block[n];
      p.frame_index = scan.frame_index;
      const int dc = scan.dc_selector, ac = scan.ac_selector;
      p.dc = SlotLookup{decoder.lookups.entries[dc], nullptr, &decoder.frame.huffman_tables[dc]};
      p.ac = SlotLookup{decoder.lookups.entries[ac + 4], decoder.lookups.pairs[ac],
                        &decoder.frame.huffman_tables[ac + 4]};
      p.quant = &decoder.frame.quant_tables[component.quant_selector];
      p.half_size = half ? 1 : 0;
      // Blocks of components that are not reconstructed keep their quantised coefficients
      // where a writer reads them.
      if (n < read) {
        p.block = blocks + 64 * n;
        p.places = half ? CORNER_PLACES.data() : NATURAL_PLACES.data();
        p.reconstruct = component.decode_enabled;
        p.clear = 1;
      } else {
        p.block = scratch;
        p.places = NO_PLACES.data();
        p.reconstruct = 0;
        p.clear = 0;
      }
    }
  }
  plan->blocks = n;
}

}  // namespace

void PlanMcu(const Decode& decoder, McuPlan* plan, int16_t* blocks, int16_t* scratch) {
  // The grey writers read only the luma blocks.
  PlanBlocks(decoder, plan, blocks, scratch,
             decoder.frame.grey_output ? LumaBlockCount(decoder.frame.layout)
                                       : decoder.frame.blocks_per_mcu);
}

void PlanMcuWithoutStores(const Decode& decoder, McuPlan* plan, int16_t* scratch) {
  PlanBlocks(decoder, plan, nullptr, scratch, 0);
}

void PlanMcuWithoutReconstruction(const Decode& decoder, McuPlan* plan, int16_t* blocks,
                                  int16_t* scratch) {
  PlanMcu(decoder, plan, blocks, scratch);
  for (int n = 0; n < plan->blocks; ++n) plan->block[n].reconstruct = 0;
}
