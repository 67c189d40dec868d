// SPDX-License-Identifier: MIT
#include "decoder/decoder_state.h"
#include "decoder/headers.h"
#include "decoder/input_buffer.h"
#include "output/output_image.h"

namespace {

struct SamplingRange {
  uint8_t min_h = 255, min_v = 255, max_h = 0, max_v = 0;
};

// Reads the component fields and gathers the frame's smallest and largest factors.
SamplingRange ReadComponents(Decode& decoder) {
  SamplingRange range;
  for (int c = 0; c < decoder.frame.component_count; ++c) {
    ComponentInfo& component = decoder.frame.components[c];
    component.id = ReadByte(decoder);
    ReadNibbles(decoder, &component.h_factor, &component.v_factor);
    component.quant_selector = ReadByte(decoder);
    if (component.h_factor < range.min_h) range.min_h = component.h_factor;
    if (component.v_factor < range.min_v) range.min_v = component.v_factor;
    if (component.h_factor > range.max_h) range.max_h = component.h_factor;
    if (component.v_factor > range.max_v) range.max_v = component.v_factor;
  }
  return range;
}

bool HasBlockCounts(Decode& decoder, uint8_t first, uint8_t second, uint8_t third) {
  const ComponentInfo* c = decoder.frame.components;
  return c[0].block_count == first && c[1].block_count == second && c[2].block_count == third;
}

void ClassifyFrame(Decode& decoder) {
  decoder.frame.layout = LAYOUT_NONE;
  decoder.frame.grey_output = 0;
  if (decoder.frame.component_count == 1) {
    decoder.frame.layout = LAYOUT_Y;
    decoder.frame.grey_output = 1;
  } else if (decoder.frame.component_count == 3) {
    decoder.frame.grey_output = decoder.call.grey_only;
    if (HasBlockCounts(decoder, 4, 1, 1)) {
      decoder.frame.layout = LAYOUT_411;
    } else if (HasBlockCounts(decoder, 2, 1, 1)) {
      decoder.frame.layout = LAYOUT_422;
    } else if (HasBlockCounts(decoder, 1, 1, 1)) {
      decoder.frame.layout = LAYOUT_444;
    }
  }
}

uint16_t RoundUpToEven(uint16_t n) {
  return static_cast<uint16_t>(n + (n & 1));
}

void ComputeGeometry(Decode& decoder, const SamplingRange& range) {
  CountFrameBlocks(decoder);
  decoder.frame.mcu_count = static_cast<uint32_t>(decoder.frame.blocks_across / range.max_h) *
                            static_cast<uint32_t>(decoder.frame.blocks_down / range.max_v) *
                            range.min_h * range.min_v;
  decoder.frame.blocks_per_mcu = 0;
  for (int c = 0; c < decoder.frame.component_count; ++c) {
    decoder.frame.blocks_per_mcu += decoder.frame.components[c].block_count;
  }
}

// The output image of the frame, with the writers' cursor set up; at half size the frame's size
// becomes the picture's, halved and rounded up.
int MakeOutputImage(Decode& decoder) {
  const FrameState& frame = decoder.frame;
  ImageFrame request{frame.image_width,   frame.image_height, frame.layout,
                     frame.blocks_across, frame.blocks_down,  frame.grey_output};
  decoder.image.image_handle =
      CreateOutputImage(request, &decoder.image.half_size, &decoder.output);
  if (decoder.image.image_handle == nullptr) {
    ReportOutOfMemory(decoder);
    return -1;
  }
  decoder.frame.image_width = static_cast<uint16_t>(decoder.output.output_width);
  decoder.frame.image_height = static_cast<uint16_t>(decoder.output.output_height);
  return 0;
}

}  // namespace

void CountFrameBlocks(Decode& decoder) {
  decoder.frame.blocks_across = static_cast<uint16_t>((decoder.frame.image_width + 7u) / 8u);
  decoder.frame.blocks_down = static_cast<uint16_t>((decoder.frame.image_height + 7u) / 8u);
  if (decoder.frame.layout == LAYOUT_411) {
    decoder.frame.blocks_across = RoundUpToEven(decoder.frame.blocks_across);
    decoder.frame.blocks_down = RoundUpToEven(decoder.frame.blocks_down);
  } else if (decoder.frame.layout == LAYOUT_422) {
    decoder.frame.blocks_across = RoundUpToEven(decoder.frame.blocks_across);
  }
}

int ReadFrameHeader(Decode& decoder) {
  ReadWord(decoder);  // length: the reader takes exactly its fields
  decoder.frame.sample_precision = ReadByte(decoder);
  decoder.frame.image_height = ReadWord(decoder);
  decoder.frame.image_width = ReadWord(decoder);
  decoder.frame.component_count = ReadByte(decoder);
  if (decoder.ErrorFlag) return -1;
  // Only 1 and 3 components are classified; more than the four entries are refused unread.
  if (decoder.frame.component_count > MAX_COMPONENTS) {
    ReportFunnyFormat(decoder);
    return -1;
  }

  SamplingRange range = ReadComponents(decoder);
  if (decoder.ErrorFlag) return -1;
  // A factor of 0 names no blocks at all.
  if (decoder.frame.component_count > 0 && (range.min_h == 0 || range.min_v == 0)) {
    ReportFunnyFormat(decoder);
    return -1;
  }

  for (int c = 0; c < decoder.frame.component_count; ++c) {
    ComponentInfo& component = decoder.frame.components[c];
    component.block_count =
        static_cast<uint8_t>((component.h_factor / range.min_h * component.v_factor) / range.min_v);
    component.decode_enabled = (decoder.call.grey_only && c > 0) ? 0 : 1;
  }

  ClassifyFrame(decoder);
  if (decoder.frame.layout == LAYOUT_NONE) {
    ReportFunnyFormat(decoder);
    return -1;
  }
  for (int c = 0; c < decoder.frame.component_count; ++c) {
    if (decoder.frame.components[c].quant_selector >= QUANT_SLOTS) {
      ReportFunnyTable(decoder);
      return -1;
    }
  }
  // A frame without lines or columns has nothing to show.
  if (decoder.frame.image_width == 0 || decoder.frame.image_height == 0) {
    ReportNoPicture(decoder);
    return -1;
  }

  ComputeGeometry(decoder, range);
  decoder.scan.block_buffer = static_cast<int16_t*>(
      LockLocalBlock(&decoder.blocks.block_buffer_block, decoder.frame.blocks_per_mcu * 128L));
  if (decoder.scan.block_buffer == nullptr) {
    ReportOutOfMemory(decoder);
    return -1;
  }
  decoder.scan.current_block = decoder.scan.block_buffer;
  return MakeOutputImage(decoder);
}
