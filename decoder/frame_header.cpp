#include "decoder/decoder_state.h"
#include "decoder/headers.h"
#include "decoder/input_buffer.h"
#include "output/output_image.h"

namespace {

struct SamplingRange {
  uint8_t min_h = 255, min_v = 255, max_h = 0, max_v = 0;
};

// Reads the component fields and gathers the frame's smallest and largest factors.
SamplingRange ReadComponents() {
  SamplingRange range;
  for (int c = 0; c < decoder.component_count; ++c) {
    ComponentInfo& component = decoder.components[c];
    component.id = ReadByte();
    ReadNibbles(&component.h_factor, &component.v_factor);
    component.quant_selector = ReadByte();
    if (component.h_factor < range.min_h) range.min_h = component.h_factor;
    if (component.v_factor < range.min_v) range.min_v = component.v_factor;
    if (component.h_factor > range.max_h) range.max_h = component.h_factor;
    if (component.v_factor > range.max_v) range.max_v = component.v_factor;
  }
  return range;
}

bool HasBlockCounts(uint8_t first, uint8_t second, uint8_t third) {
  const ComponentInfo* c = decoder.components;
  return c[0].block_count == first && c[1].block_count == second && c[2].block_count == third;
}

void ClassifyFrame() {
  decoder.layout = LAYOUT_NONE;
  decoder.grey_output = 0;
  if (decoder.component_count == 1) {
    decoder.layout = LAYOUT_Y;
    decoder.grey_output = 1;
  } else if (decoder.component_count == 3) {
    decoder.grey_output = decoder.grey_only;
    if (HasBlockCounts(4, 1, 1)) {
      decoder.layout = LAYOUT_411;
    } else if (HasBlockCounts(2, 1, 1)) {
      decoder.layout = LAYOUT_422;
    } else if (HasBlockCounts(1, 1, 1)) {
      decoder.layout = LAYOUT_444;
    }
  }
}

uint16_t RoundUpToEven(uint16_t n) {
  return static_cast<uint16_t>(n + (n & 1));
}

void ComputeGeometry(const SamplingRange& range) {
  decoder.blocks_across = static_cast<uint16_t>((decoder.image_width + 7u) / 8u);
  decoder.blocks_down = static_cast<uint16_t>((decoder.image_height + 7u) / 8u);
  if (decoder.layout == LAYOUT_411) {
    decoder.blocks_across = RoundUpToEven(decoder.blocks_across);
    decoder.blocks_down = RoundUpToEven(decoder.blocks_down);
  } else if (decoder.layout == LAYOUT_422) {
    decoder.blocks_across = RoundUpToEven(decoder.blocks_across);
  }
  decoder.mcu_count = static_cast<uint32_t>(decoder.blocks_across / range.max_h) *
                      static_cast<uint32_t>(decoder.blocks_down / range.max_v) * range.min_h *
                      range.min_v;
  decoder.blocks_per_mcu = 0;
  for (int c = 0; c < decoder.component_count; ++c) {
    decoder.blocks_per_mcu += decoder.components[c].block_count;
  }
}

}  // namespace

int ReadFrameHeader() {
  ReadWord();  // length: the reader takes exactly its fields
  decoder.sample_precision = ReadByte();
  decoder.image_height = ReadWord();
  decoder.image_width = ReadWord();
  decoder.component_count = ReadByte();
  if (ErrorFlag) return -1;
  // Only 1 and 3 components are classified; more than the four entries are refused unread.
  if (decoder.component_count > MAX_COMPONENTS) {
    ReportFunnyFormat();
    return -1;
  }

  SamplingRange range = ReadComponents();
  if (ErrorFlag) return -1;
  // A factor of 0 names no blocks at all.
  if (decoder.component_count > 0 && (range.min_h == 0 || range.min_v == 0)) {
    ReportFunnyFormat();
    return -1;
  }

  for (int c = 0; c < decoder.component_count; ++c) {
    ComponentInfo& component = decoder.components[c];
    component.block_count =
        static_cast<uint8_t>((component.h_factor / range.min_h * component.v_factor) / range.min_v);
    component.decode_enabled = (decoder.grey_only && c > 0) ? 0 : 1;
  }

  ClassifyFrame();
  if (decoder.layout == LAYOUT_NONE) {
    ReportFunnyFormat();
    return -1;
  }
  for (int c = 0; c < decoder.component_count; ++c) {
    if (decoder.components[c].quant_selector >= QUANT_SLOTS) {
      ReportFunnyTable();
      return -1;
    }
  }
  // A frame without lines or columns has nothing to show.
  if (decoder.image_width == 0 || decoder.image_height == 0) {
    ReportNoPicture();
    return -1;
  }

  ComputeGeometry(range);
  decoder.block_buffer = static_cast<int16_t*>(
      LockLocalBlock(&decoder.block_buffer_block, decoder.blocks_per_mcu * 128L));
  if (decoder.block_buffer == nullptr) {
    ReportOutOfMemory();
    return -1;
  }
  decoder.current_block = decoder.block_buffer;
  return CreateOutputImage();
}
