// SPDX-License-Identifier: MIT
// The exact output of the decoder, recorded once and checked ever since: the FNV-1a hash of the
// whole OutputImage block (or the exact message of a refusal) for every file of the third-party
// corpus and for photo-like pictures in every size and colour mode, and the messages, with the
// place where the decoder stood, for truncated files and for markers injected into
// entropy-coded data.
//
// The tables beside this file hold the recorded results. To record them anew (only ever from a
// decoder whose output is known to be right), run the test with KESTRIX_EXACTNESS_RECORD set to
// a folder: it then writes the tables there instead of checking them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "decoder/fast/fast_scan.h"
#include "tests/support/decode_helpers.h"
#include "tests/support/photo.h"
#include "tests/support/pictures.h"
#include "tests/support/test_data.h"

namespace {

namespace fs = std::filesystem;

struct Mode {
  const char* name;
  uint8_t grey_only;
  uint8_t size_mode;
};

constexpr Mode MODES[] = {
    {"full/colour", 0, SIZE_FULL}, {"half/colour", 0, SIZE_HALF}, {"auto/colour", 0, SIZE_AUTO},
    {"full/grey", 1, SIZE_FULL},   {"half/grey", 1, SIZE_HALF},   {"auto/grey", 1, SIZE_AUTO},
};

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a decode produced: the hash of the image block, or the message.
std::string Outcome(const Image& image) {
  if (image.ok()) return "image " + Hex(Fnv1a(image.Block()));
  return "refused " + Escaped(decoder.ErrorText);
}

// The outcome and where the decoder stood when it ended: the output position of the writers and
// the input cursor within its buffer.
std::string OutcomeAndPoint(const Image& image) {
  const InputBuffer& in = decoder.scan.input_buffer;
  std::ostringstream text;
  text << Outcome(image) << " at " << decoder.output.out_x << "," << decoder.output.out_y
       << " cursor " << (in.cursor - in.start) << (in.at_eof ? " eof" : "");
  return text.str();
}

// Decodes the bytes under a fixed name, with the writers' position cleared first so that
// nothing of an earlier decode shows in the record.
Image DecodeNamed(const Bytes& bytes, const std::string& name, const Mode& mode) {
  decoder.output.out_x = decoder.output.out_y = -99999;
  decoder.ErrorText.clear();
  return DecodeBytes(bytes, mode.grey_only, mode.size_mode, name.c_str());
}

// A table of lines "key<TAB>value", recorded or checked.
class Table {
 public:
  explicit Table(std::string name) : name_(std::move(name)) {}
  void Add(const std::string& key, const std::string& value) { lines_[key] = value; }

  // Writes the table when recording; otherwise compares it with the recorded one, line by line.
  void Finish() const {
    const char* record = std::getenv("KESTRIX_EXACTNESS_RECORD");
    if (record != nullptr) {
      std::ofstream out(std::string(record) + "/" + name_);
      for (const auto& [key, value] : lines_) out << key << '\t' << value << '\n';
      return;
    }
    std::map<std::string, std::string> recorded;
    std::ifstream in(std::string(KESTRIX_EXACTNESS_DIR) + "/" + name_);
    ASSERT_TRUE(in) << "no recorded table " << name_;
    std::string line;
    while (std::getline(in, line)) {
      size_t tab = line.rfind('\t');
      recorded[line.substr(0, tab)] = line.substr(tab + 1);
    }
    for (const auto& [key, value] : lines_) {
      auto found = recorded.find(key);
      if (found == recorded.end()) {
        ADD_FAILURE() << name_ << ": nothing recorded for " << key;
      } else {
        EXPECT_EQ(value, found->second) << name_ << ": " << key;
      }
    }
    for (const auto& [key, value] : recorded) {
      EXPECT_TRUE(lines_.count(key)) << name_ << ": recorded but not checked: " << key;
    }
  }

 private:
  std::string name_;
  std::map<std::string, std::string> lines_;
};

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(KESTRIX_TESTDATA_DIR)) {
    std::string name = entry.path().filename().string();
    std::string ext = entry.path().extension().string();
    if (ext == ".jpg" || ext == ".jpeg") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

Bytes CorpusFile(const std::string& name) {
  return ReadBytes(std::string(KESTRIX_TESTDATA_DIR) + "/" + name);
}

TEST(Exactness, CorpusInEveryMode) {
  SKIP_WITHOUT_TEST_DATA();
  std::vector<std::string> files = CorpusFiles();
  ASSERT_GE(files.size(), 80u);
  Table table("corpus.tsv");
  for (const std::string& name : files) {
    Bytes bytes = CorpusFile(name);
    for (const Mode& mode : MODES) {
      table.Add(name + "\t" + mode.name, Outcome(DecodeNamed(bytes, name, mode)));
    }
  }
  table.Finish();
}

// The photo-like picture of the benchmarks, encoded by cjpeg at quality 90 in each layout.
struct Encoding {
  const char* name;
  const char* options;
  bool grey;
};

constexpr Encoding ENCODINGS[] = {
    {"grey", "-grayscale", true},
    {"444", "-sample 1x1", false},
    {"422", "-sample 2x1", false},
    {"420", "-sample 2x2", false},
    {"420-restarts", "-sample 2x2 -restart 32B", false},
};

// `extra` adds cjpeg options, and `suffix` names the file made with them.
std::string EncodePhoto(int width, int height, const Encoding& encoding, int quality = 90,
                        const std::string& extra = "", const std::string& suffix = "") {
  std::string stem = TestFolder() + "/photo-" + std::to_string(width) + "x" +
                     std::to_string(height) + "-" + encoding.name;
  std::string source = stem + (encoding.grey ? ".pgm" : ".ppm");
  stem += suffix;
  std::string jpeg = stem + ".jpg";
  if (!fs::exists(source) && !WritePhotoPnm(source, width, height, encoding.grey ? 1 : 3)) {
    throw std::runtime_error("cannot write " + source);
  }
  std::string command = "cjpeg -quality " + std::to_string(quality) + " " + encoding.options + " " +
                        extra + " -outfile '" + jpeg + "' '" + source + "'";
  if (RunCommand(command) != 0) throw std::runtime_error("cjpeg failed: " + command);
  return jpeg;
}

TEST(Exactness, PhotosInEveryMode) {
  Table table("photos.tsv");
  // The larger picture is halved in the automatic mode, the odd-sized one is not.
  const int sizes[][2] = {{1600, 1200}, {1099, 899}};
  for (const auto& size : sizes) {
    for (const Encoding& encoding : ENCODINGS) {
      std::string jpeg = EncodePhoto(size[0], size[1], encoding);
      Bytes bytes = ReadBytes(jpeg);
      std::string key =
          std::to_string(size[0]) + "x" + std::to_string(size[1]) + " " + encoding.name;
      // The encoder's output is pinned too, so that a change of cjpeg shows as such.
      table.Add(key + "\tjpeg", Hex(Fnv1a(bytes)));
      for (const Mode& mode : MODES) {
        table.Add(key + "\t" + mode.name, Outcome(DecodeNamed(bytes, "photo.jpg", mode)));
      }
    }
  }
  table.Finish();
}

// Small pictures with a restart marker after every one or few MCUs, for the error cases.
std::vector<std::pair<std::string, Bytes>> SmallPhotos() {
  std::vector<std::pair<std::string, Bytes>> photos;
  const struct {
    Encoding encoding;
    int width, height;
    int restart;  // MCUs per interval
  } cases[] = {
      {ENCODINGS[3], 48, 40, 1},
      {ENCODINGS[0], 72, 40, 3},
      {ENCODINGS[1], 40, 24, 2},
      {ENCODINGS[2], 56, 24, 1},
  };
  for (const auto& c : cases) {
    std::string restart = std::to_string(c.restart);
    std::string jpeg =
        EncodePhoto(c.width, c.height, c.encoding, 95, "-restart " + restart + "B", "-r" + restart);
    photos.emplace_back(fs::path(jpeg).filename().string(), ReadBytes(jpeg));
  }
  return photos;
}

// Corpus files for the error cases: restart intervals, every layout, buffer boundaries.
std::vector<std::pair<std::string, Bytes>> ErrorCaseFiles() {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const char* name : {"jd-restarts.jpg", "pil-app13.jpg", "wuffs-peacock-420.jpeg",
                           "wuffs-peacock-422.jpeg", "wuffs-peacock-gray.jpeg"}) {
    files.emplace_back(name, CorpusFile(name));
  }
  for (auto& photo : SmallPhotos()) files.push_back(std::move(photo));
  return files;
}

// Runs the decodes of one error case and reduces their records to a line: how many decodes,
// how often each message came, and the hash of every record in order.
class ErrorCaseRecord {
 public:
  void Add(const Image& image) {
    std::string record = OutcomeAndPoint(image);
    all_ += record;
    all_ += '\n';
    ++decodes_;
    ++messages_[image.ok() ? std::string("picture") : Escaped(decoder.ErrorText)];
  }
  std::string Line() const {
    std::ostringstream line;
    line << decodes_ << " decodes, " << Hex(Fnv1a(Bytes(all_.begin(), all_.end())));
    for (const auto& [message, count] : messages_) line << "; " << count << " x " << message;
    return line.str();
  }

 private:
  std::string all_;
  long decodes_ = 0;
  std::map<std::string, long> messages_;
};

TEST(Exactness, EveryTruncation) {
  SKIP_WITHOUT_TEST_DATA();
  Table table("truncation.tsv");
  for (const auto& [name, bytes] : ErrorCaseFiles()) {
    for (const Mode& mode : {MODES[0], MODES[4]}) {
      ErrorCaseRecord record;
      for (size_t length = 0; length <= bytes.size(); ++length) {
        Bytes prefix(bytes.begin(), bytes.begin() + static_cast<long>(length));
        record.Add(DecodeNamed(prefix, name, mode));
      }
      table.Add(name + "\t" + mode.name, record.Line());
    }
  }
  table.Finish();
}

// The entropy-coded data of the first scan: from behind the SOS segment to the last marker
// other than RST, stuffing or DNL.
std::pair<size_t, size_t> FirstScanData(const Bytes& bytes) {
  size_t i = 2;
  while (i + 3 < bytes.size()) {
    if (bytes[i] != 0xFF) {
      ++i;
      continue;
    }
    uint8_t code = bytes[i + 1];
    if (code == 0xFF) {
      ++i;
      continue;
    }
    size_t length = (size_t{bytes[i + 2]} << 8) | bytes[i + 3];
    if (code == 0xDA) break;
    i += 2 + length;
  }
  if (i + 3 >= bytes.size()) return {0, 0};  // no scan (a file that could not be read)
  size_t start = i + 2 + ((size_t{bytes[i + 2]} << 8) | bytes[i + 3]);
  size_t end = start;
  while (end + 1 < bytes.size()) {
    uint8_t next = bytes[end + 1];
    if (bytes[end] == 0xFF && next != 0x00 && next != 0xDC && (next < 0xD0 || next > 0xD7)) break;
    ++end;
  }
  return {start, end};
}

TEST(Exactness, MarkersInEntropyCodedData) {
  SKIP_WITHOUT_TEST_DATA();
  Table table("markers.tsv");
  // Restart markers (expected and not), EOI, a table marker, fill, stuffing, DNL, a reserved code.
  const uint8_t codes[] = {0xD0, 0xD3, 0xD9, 0xC4, 0xFF, 0x00, 0xDC, 0x01};
  for (const auto& [name, bytes] : ErrorCaseFiles()) {
    auto [start, end] = FirstScanData(bytes);
    ASSERT_LT(start, end) << name;
    for (const Mode& mode : {MODES[0], MODES[4]}) {
      for (uint8_t code : codes) {
        ErrorCaseRecord record;
        for (size_t at = start; at <= end; ++at) {
          Bytes changed = bytes;
          changed.insert(changed.begin() + static_cast<long>(at), {0xFF, code});
          record.Add(DecodeNamed(changed, name, mode));
        }
        table.Add(name + "\t" + mode.name + " FF " + Hex(code).substr(14), record.Line());
      }
      // A data byte turned into FF: a marker made of whatever byte follows it.
      ErrorCaseRecord record;
      for (size_t at = start; at < end; ++at) {
        Bytes changed = bytes;
        changed[at] = 0xFF;
        record.Add(DecodeNamed(changed, name, mode));
      }
      table.Add(name + "\t" + mode.name + " byte to FF", record.Line());
    }
  }
  table.Finish();
}

// The fast entropy reader against the bit-by-bit one on damaged files: bytes changed at random,
// stray and restart markers, stuffing and fill bytes at random places.
TEST(Exactness, FastEntropyReaderEqualsBitByBitOnDamagedFiles) {
  SKIP_WITHOUT_TEST_DATA();
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  const uint8_t specials[] = {0xFF, 0x00, 0xD0, 0xD7, 0xD9, 0xDC, 0xC4};
  for (const auto& [name, bytes] : ErrorCaseFiles()) {
    auto [start, end] = FirstScanData(bytes);
    ASSERT_LT(start, end) << name;
    for (int n = 0; n < 300; ++n) {
      Bytes changed = bytes;
      for (int edits = 1 + n % 4; edits > 0; --edits) {
        size_t at = start + next() % (end - start);
        uint8_t value = n % 2 ? specials[next() % sizeof specials] : static_cast<uint8_t>(next());
        if (next() % 2) {
          changed[at] = value;
        } else {
          changed.insert(changed.begin() + static_cast<long>(at), {0xFF, value});
        }
      }
      const Mode& mode = MODES[n % 6];
      UseFastHuffman(false);
      std::string expected = OutcomeAndPoint(DecodeNamed(changed, name, mode));
      UseFastHuffman(true);
      std::string actual = OutcomeAndPoint(DecodeNamed(changed, name, mode));
      ASSERT_EQ(actual, expected) << name << ", damaged file " << n << ", " << mode.name;
    }
  }
}

// Scans that list the components in another order than the frame, or fewer of them: blocks of
// components that grey output does not reconstruct then stand where a writer reads them, and
// positions keep what earlier scans left. The fast reader stores only what the writers read;
// the pictures must be those of the bit-by-bit reader, which stores everything.
TEST(Exactness, FastEntropyReaderEqualsBitByBitOnScansInAnyOrder) {
  uint32_t seed = 777;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  // Blocks with AC coefficients inside and outside the half-size corner.
  auto block = [&next] {
    Coefficients c{};
    c[0] = static_cast<int16_t>(static_cast<int>(next() % 200) - 100);
    for (int i = 1 + static_cast<int>(next() % 3); i < 64; i += 1 + static_cast<int>(next() % 9)) {
      c[i] = static_cast<int16_t>(static_cast<int>(next() % 61) - 30);
    }
    return c;
  };
  using Scan = std::vector<ScanSelector>;
  const struct {
    const char* name;
    std::initializer_list<FrameComponent> frame;
    std::vector<Scan> scans;
    int mcus;  // of the 40 x 24 frame
  } cases[] = {
      {"444 reversed",
       {{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}},
       {{{3, 1, 1}, {2, 1, 1}, {1, 0, 0}}},
       15},
      {"422 chroma first",
       {{1, 2, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}},
       {{{2, 1, 1}, {1, 0, 0}, {3, 1, 1}}},
       9},
      {"411 in three scans",
       {{1, 2, 2, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}},
       {{{3, 1, 1}}, {{2, 1, 1}, {1, 0, 0}}, {{1, 0, 0}}},
       6},
  };
  for (const auto& c : cases) {
    JpegWriter jpeg;
    jpeg.Soi().DqtFlat(0, 3).StandardDht().Sof0(40, 24, c.frame);
    std::vector<FrameComponent> frame(c.frame);
    for (const Scan& scan : c.scans) {
      jpeg.Sos(scan);
      int16_t predictors[3] = {};
      for (int m = 0; m < c.mcus; ++m) {
        for (const ScanSelector& s : scan) {
          const FrameComponent& component = frame[s.id - 1];
          uint8_t ac = static_cast<uint8_t>(0x10 | s.ac_table);
          for (int b = 0; b < component.h * component.v; ++b) {
            jpeg.Block(s.dc_table, ac, block(), &predictors[s.id - 1]);
          }
        }
      }
      jpeg.FlushBits();
    }
    Bytes bytes = jpeg.Eoi().bytes();
    for (const Mode& mode : MODES) {
      UseFastHuffman(false);
      std::string expected = OutcomeAndPoint(DecodeNamed(bytes, "scan.jpg", mode));
      UseFastHuffman(true);
      std::string actual = OutcomeAndPoint(DecodeNamed(bytes, "scan.jpg", mode));
      EXPECT_EQ(actual, expected) << c.name << ", " << mode.name;
      EXPECT_EQ(expected.rfind("image", 0), 0u) << c.name << ", " << mode.name << ": " << expected;
    }
  }
}

}  // namespace
