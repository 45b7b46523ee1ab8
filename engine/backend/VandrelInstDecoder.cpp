// The compressed-waveform decoder: each frame is an independent Huffman-coded bit string of an LPC model
// (reflection coefficients as log-area-ratio steps), an excitation (a pulse train with per-segment phase
// offsets, or a value at every sample) and the frame's first sample.
//
// Tree files and frames are outside input: tree children must lie inside the node array and form no cycle, a
// frame holds at most 32767 bits and an order no higher than the decoder's, excitation positions outside the
// frame are dropped, and decoded samples are clipped to 16 bits.
#include <cmath>
#include <cstdio>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"

namespace zelora::engine {

namespace {
constexpr const char* kFrame = "CVandrelInst::decompress_frame";
constexpr const char* kDecompress = "CVandrelInst::decompress";
constexpr int kMaxTreeNodes = 1 << 20;

// A symbol by walking the tree; 1 when the bits run out (or the tree leads nowhere).
int HuffDecode(int* value, const HuffTree& t, bin_seq_binary& b) {
  if (t.nodes.empty()) return 1;
  int n = static_cast<int>(t.nodes.size()) - 1;
  while (t.nodes[static_cast<size_t>(n)].child0 >= 0) {
    const int bit = b.Next();
    if (bit < 0) return 1;
    n = bit ? t.nodes[static_cast<size_t>(n)].child1 : t.nodes[static_cast<size_t>(n)].child0;
  }
  const int symbol = t.nodes[static_cast<size_t>(n)].symbol;
  if ((symbol & 0xFFFF) != (t.escape & 0xFFFF)) {
    *value = symbol;
    return 0;
  }
  int v = 0;
  for (int i = 0; i < 16; ++i) {
    const int bit = b.Next();
    if (bit < 0) return 1;
    v = (v << 1) | bit;
  }
  *value = static_cast<int16_t>(v);
  return 0;
}
}  // namespace

std::unique_ptr<HuffTree> CVandrelInst::load_huf_tree(const std::string& path) {
  const char* method = "CVandrelInst::load_huf_tree";
  VoiceTextReader in(1023);
  if (!in.Open(path, &voiceFiles_)) {
    VLOG_ERROR(method, "Problem opening input file %s", path.c_str());
    return nullptr;
  }
  std::string line;
  long count = 0, escape = 0;
  if (!in.Next(line) || sscanf(line.c_str(), "%ld", &count) != 1 || count < 1 || count > kMaxTreeNodes ||
      !in.Next(line) || sscanf(line.c_str(), "%ld", &escape) != 1) {
    VLOG_ERROR(method, "Problem reading the header of huffman tree %s", path.c_str());
    return nullptr;
  }
  auto t = std::make_unique<HuffTree>();
  t->escape = static_cast<int32_t>(escape);
  t->nodes.resize(static_cast<size_t>(count));
  for (HuffTree::Node& node : t->nodes) {
    short symbol = 0, unused = 0;
    long u2 = 0, c0 = 0, c1 = 0;
    if (!in.Next(line) || sscanf(line.c_str(), "%hd %hd %ld %ld %ld", &symbol, &unused, &u2, &c0, &c1) != 5 ||
        c0 < -1 || c0 >= count || c1 < -1 || c1 >= count || (c0 < 0) != (c1 < 0)) {
      VLOG_ERROR(method, "Problem reading a node of huffman tree %s", path.c_str());
      return nullptr;
    }
    node.symbol = symbol;
    node.child0 = static_cast<int32_t>(c0);
    node.child1 = static_cast<int32_t>(c1);
  }
  // Every node is reached at most once from the root: no cycle, and no walk longer than the tree.
  std::vector<uint8_t> seen(t->nodes.size(), 0);
  std::vector<int32_t> stack{static_cast<int32_t>(count - 1)};
  while (!stack.empty()) {
    const int32_t n = stack.back();
    stack.pop_back();
    if (seen[static_cast<size_t>(n)]++) {
      VLOG_ERROR(method, "Huffman tree %s is not a tree", path.c_str());
      return nullptr;
    }
    const HuffTree::Node& node = t->nodes[static_cast<size_t>(n)];
    if (node.child0 >= 0) stack.push_back(node.child0), stack.push_back(node.child1);
  }
  return t;
}

int CVandrelInst::ks2asInc(lpc_info& c, int from, int to) {
  if (to > c.order) {
    VLOG_ERROR("CVandrelInst::ks2as", "Requested LP_order %d greater than initialisation LP_order %d", to, c.order);
    return 1;
  }
  for (int i = std::max(1, from); i <= to; ++i) {
    std::vector<double>& row = c.a[static_cast<size_t>(i)];
    const std::vector<double>& prev = c.a[static_cast<size_t>(i - 1)];
    std::fill(row.begin(), row.end(), 0.0);
    row[0] = 1;
    row[static_cast<size_t>(i)] = c.k[static_cast<size_t>(i)];
    for (int j = 1; j < i; ++j) row[static_cast<size_t>(j)] = prev[static_cast<size_t>(j)] + c.k[static_cast<size_t>(i)] * prev[static_cast<size_t>(i - j)];
  }
  return 0;
}

int CVandrelInst::ks2as(lpc_info& c, int order) { return ks2asInc(c, 1, order); }

lpc_info CVandrelInst::calc_lpcs_init(int maxOrder) {
  lpc_info c;
  c.order = maxOrder;
  c.k.assign(static_cast<size_t>(maxOrder) + 1, 0.0);
  c.a.assign(static_cast<size_t>(maxOrder) + 1, std::vector<double>(static_cast<size_t>(maxOrder) + 1, 0.0));
  for (auto& row : c.a) row[0] = 1;
  return c;
}

std::unique_ptr<decom> CVandrelInst::decompress_init(int frameLength, int maxOrder, double quantise, int S) {
  if (frameLength < 2 || frameLength > 65536 || maxOrder < 0 || maxOrder > 256 || S < 1 || S > frameLength ||
      quantise == 0) {
    VLOG_ERROR("CVandrelInst::decompress_init", "Problem allocating struct decom");
    return nullptr;
  }
  auto d = std::make_unique<decom>();
  d->frameLength = frameLength;
  d->maxOrder = maxOrder;
  d->quantise = quantise;
  d->S = S;
  d->excitation.assign(static_cast<size_t>(frameLength), 0.0);
  d->offsets.assign(static_cast<size_t>(S), 0);
  d->lpc = calc_lpcs_init(maxOrder);
  return d;
}

int CVandrelInst::ReadFrame(bin_seq_binary& b, const HuffTree* trees[3], const decom& d, DecodedFrame* f) {
  auto fail = [](const char* message, int n = 0) {
    VLOG_ERROR(kFrame, message, n);
    return 1;
  };
  if (HuffDecode(&f->P, *trees[1], b) != 0) return fail("Problem huff decoding LP_order");
  if (f->P < 0 || f->P > d.maxOrder) return fail("LP_order %d exceeds the decoder's", f->P);
  f->coeffs.resize(static_cast<size_t>(f->P));
  for (int i = 0; i < f->P; ++i) {
    if (HuffDecode(&f->coeffs[static_cast<size_t>(i)], *trees[2], b) != 0) return fail("Problem huff decoding LP coeff %d", i);
  }
  if (HuffDecode(&f->freeFlow, *trees[0], b) != 0) return fail("Problem huff decoding free_flow");
  f->offsets.clear();
  if (f->freeFlow != -1) {
    f->offsets.resize(static_cast<size_t>(d.S));
    for (int s = 0; s < d.S; ++s) {
      if (HuffDecode(&f->offsets[static_cast<size_t>(s)], *trees[0], b) != 0) return fail("Problem huff decoding offset %d", s);
    }
  }
  if (HuffDecode(&f->quant, *trees[1], b) != 0) return fail("Problem huff decoding quant");
  int first = 0;
  for (int i = 0; i < 16; ++i) {
    const int bit = b.Next();
    if (bit < 0) return fail("Problem reading from binary sequence");
    first |= bit << i;
  }
  f->firstSample = static_cast<int16_t>(first);
  f->values.clear();
  int v = 0;
  while (HuffDecode(&v, *trees[0], b) == 0) {
    if (static_cast<int>(f->values.size()) >= d.frameLength - 1) return fail("A frame holds more excitation values than samples");
    f->values.push_back(v);
  }
  return 0;
}

int CVandrelInst::decompress(decom& d, const DecodedFrame& f, std::vector<double>& y) {
  const int N = d.frameLength, P = f.P;
  if (P > d.maxOrder) {
    VLOG_ERROR(kDecompress, "LP_order %d exceeds the init value of %d", P, d.maxOrder);
    return 1;
  }
  for (int i = 1; i <= P; ++i) {
    const double x = std::exp(f.coeffs[static_cast<size_t>(i - 1)] / d.quantise);
    d.lpc.k[static_cast<size_t>(i)] = (x - 1) / (x + 1);
  }
  std::vector<uint8_t> marked(static_cast<size_t>(N), 0);
  std::vector<double>& e = d.excitation;
  std::fill(e.begin(), e.end(), 0.0);
  auto mark = [&](long pos) {
    if (pos >= 1 && pos < N) marked[static_cast<size_t>(pos)] = 1, e[static_cast<size_t>(pos)] = 1.0;
  };
  if (f.freeFlow == -1) {
    for (int p = 1; p < N; ++p) mark(p);
  } else {
    const long T = f.freeFlow + 2;
    for (int p = 1; p <= P; ++p) mark(p);
    long b = P;
    for (int s = 0; s < d.S; ++s) {
      const long end = P + static_cast<long>(N - P) * (s + 1) / d.S;
      const long offset = T / 2 + (s < static_cast<int>(f.offsets.size()) ? f.offsets[static_cast<size_t>(s)] : 0);
      for (long pos = b + offset; T > 0 && pos < end; pos += T) mark(pos);
      b = end;
    }
  }
  y.assign(static_cast<size_t>(N), 0.0);
  y[0] = f.firstSample;
  size_t next = 0;
  for (int v : f.values) {
    while (next < static_cast<size_t>(N) && !marked[next]) ++next;
    if (next >= static_cast<size_t>(N)) {
      VLOG_ERROR(kDecompress, "uh oh.  i just got bigger than dec->frm_shift_samps.");
      VLOG_ERROR(kDecompress, "this should never happen.");
      return 1;
    }
    e[next++] = static_cast<double>(f.quant) * v;
  }
  if (P == 0) VLOG_WARN(kDecompress, "Warning: decompress(), LP_order is 0, decompress is not working correctly.");
  for (int l = 1; l < N; ++l) {
    const int order = std::min(l, P);
    if (l <= P && ks2as(d.lpc, order) != 0) return 1;
    const std::vector<double>& a = d.lpc.a[static_cast<size_t>(order)];
    double sum = e[static_cast<size_t>(l)];
    for (int m = 1; m <= order; ++m) sum -= a[static_cast<size_t>(m)] * y[static_cast<size_t>(l - m)];
    y[static_cast<size_t>(l)] = sum;
  }
  return 0;
}

int CVandrelInst::decompress_frame(const C_wav::Frame& frame, decom& d, const HuffTree* trees[3], int16_t* out) {
  if (frame.bits > 32767 || frame.data.size() < static_cast<size_t>(frame.bits > 0 ? (frame.bits - 1) / 8 + 1 : 0)) {
    VLOG_ERROR(kFrame, "Problem reading from binary sequence");
    return 1;
  }
  bin_seq_binary b;
  b.Reset(frame.data.data(), frame.bits);
  DecodedFrame f;
  if (ReadFrame(b, trees, d, &f) != 0) return 1;
  std::vector<double> y;
  if (decompress(d, f, y) != 0) {
    VLOG_ERROR(kFrame, "Problem in decompress(), aborting");
    return 1;
  }
  for (int i = 0; i < d.frameLength; ++i) {
    const double v = std::isfinite(y[static_cast<size_t>(i)]) ? std::trunc(y[static_cast<size_t>(i)]) : 0.0;
    out[i] = static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
  }
  return 0;
}

}  // namespace zelora::engine
