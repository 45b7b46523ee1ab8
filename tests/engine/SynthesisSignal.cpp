// The engine's signal processing: the marks between streamed pieces, the post filter, frequency-domain
// processing, and the decoder of compressed recordings.
#include "SynthesisFixture.h"

namespace zelora::engine::test {

TEST(Streaming, MarksFallBetweenPieces) {
  Heard heard;
  g_heard = &heard;
  CVandrelInst inst;
  inst.sampleRate = 22050;
  inst.audioCallback.fn = OnAudio;
  inst.wordIndexCallback.fn = OnWord;
  syn_sentence s;
  s.druphrase = std::make_unique<druSprPhrase>();
  for (int k = 1; k <= 3; ++k) {
    druSprWord w;
    w.label = "w";
    w.length = k;
    w.timingSum = 10;  // 220.5 samples each: ends at 220, 441, 661
    w.endKind = 0;     // word index marks
    s.druphrase->words.push_back(w);
  }
  inst.formantPhones = 0;
  inst.prepareIndexData(s);
  std::vector<int16_t> x(1000, 1);
  long start = 0;
  // A mark 10 samples into a piece does not split it: it follows the piece.
  ASSERT_EQ(inst.stream_speech(230, &start, x.data(), OnAudio, 0), 0);
  std::vector<std::string> expected = {"audio 230", "word 1"};
  EXPECT_EQ(heard.events, expected);
  // A mark well inside a piece splits it; the last word's mark waits for the end of the utterance.
  heard.events.clear();
  ASSERT_EQ(inst.stream_speech(700, &start, x.data(), OnAudio, 0), 0);
  expected = {"audio 211", "word 2", "audio 259"};
  EXPECT_EQ(heard.events, expected);
  // A piece under 16 samples is carried; the last piece is padded to 16.
  heard.events.clear();
  ASSERT_EQ(inst.stream_speech(705, &start, x.data(), OnAudio, 0), 0);
  EXPECT_TRUE(heard.events.empty());
  inst.FlushStream(OnAudio, 0);
  inst.sendRemainingIndexData();
  expected = {"audio 16", "word 3"};
  EXPECT_EQ(heard.events, expected);
  EXPECT_EQ(heard.samples.back(), 0);
  EXPECT_EQ(inst.SamplesStreamed(), 705);
  EXPECT_EQ(inst.stream_speech(705, &start, x.data(), OnAudio, 0), 0);  // nothing new
  g_heard = nullptr;
}

TEST(SignalProcessing, PostFilterAndFrequencyDomain) {
  CVandrelInst inst;
  inst.sampleRate = 22050;
  const std::string dir = zelora::test::TempDir("filter");
  std::ofstream(dir + "/identity") << "1 1.0\n1 1.0\n";
  std::ofstream(dir + "/zero") << "1 1.0\n2 0.0 0.5\n";
  inst.SetDatasetText("SYNTH\n  post_filter = ./identity\n", dir);
  std::vector<int16_t> y = {0, 100, -32768, 32767, 32760, -5};
  std::vector<int16_t> want = {0, 100, -32760, 32760, 32760, -5};
  ASSERT_EQ(inst.post_filter(static_cast<long>(y.size()), 0, y.data()), 0);
  EXPECT_EQ(y, want);
  {
    LogCapture log(1);
    inst.SetDatasetText("SYNTH\n  post_filter = ./zero\n", dir);
    EXPECT_EQ(inst.post_filter_init(), nullptr);
  }
  // Fractional shifts of 0 give the segment back; a 3-sample segment uses a 4-point transform.
  std::vector<float> unset(3);
  {
    LogCapture log(1);
    EXPECT_EQ(inst.FD_sigproc(unset.data(), 3, 100, 100, 0), 1);
  }
  ASSERT_EQ(inst.FD_sigproc_init(1025), 0);
  inst.synthesisMode2 = 0x10000;
  for (int n : {3, 201}) {
    std::vector<float> seg(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) seg[static_cast<size_t>(i)] = static_cast<float>(1000 * std::sin(i * 0.3) + 200);
    const std::vector<float> before = seg;
    ASSERT_EQ(inst.FD_sigproc(seg.data(), n, 120, 120, 0.0), 0);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(seg[static_cast<size_t>(i)], before[static_cast<size_t>(i)], 0.5) << n << " " << i;
  }
}

namespace {
// Frames for the decoder, written bit by bit (most significant bit of each byte first).
struct BitWriter {
  C_wav::Frame frame;
  void bit(int b) {
    if (frame.bits % 8 == 0) frame.data.push_back(0);
    if (b) frame.data.back() |= static_cast<uint8_t>(0x80 >> (frame.bits % 8));
    ++frame.bits;
  }
  void code(const char* bits) {
    for (const char* c = bits; *c; ++c) bit(*c == '1');
  }
  void raw(int v, bool lsbFirst) {
    for (int i = 0; i < 16; ++i) bit(lsbFirst ? (v >> i) & 1 : (v >> (15 - i)) & 1);
  }
};
}  // namespace

TEST(Decoder, FramesTreesAndReflectionCoefficients) {
  CVandrelInst inst;
  // Symbols -1 "00", 0 "01", 1 "10", escape "11"; the root last.
  const std::string dir = zelora::test::TempDir("decoder");
  std::ofstream(dir + "/tree") << "7\n32768\n-1 0 0 -1 -1\n0 0 0 -1 -1\n1 0 0 -1 -1\n-32768 0 0 -1 -1\n"
                                  "0 0 0 0 1\n0 0 0 2 3\n0 0 0 4 5\n";
  std::ofstream(dir + "/cycle") << "3\n32768\n1 0 0 -1 -1\n0 0 0 0 2\n0 0 0 1 0\n";
  std::ofstream(dir + "/outside") << "2\n32768\n1 0 0 -1 -1\n0 0 0 0 5\n";
  std::unique_ptr<HuffTree> tree = inst.load_huf_tree(dir + "/tree");
  ASSERT_TRUE(tree);
  {
    LogCapture log(1);
    EXPECT_FALSE(inst.load_huf_tree(dir + "/cycle"));
    EXPECT_FALSE(inst.load_huf_tree(dir + "/outside"));
  }
  const HuffTree* trees[3] = {tree.get(), tree.get(), tree.get()};
  std::unique_ptr<decom> d = inst.decompress_init(8, 4, 10.0, 1);
  ASSERT_TRUE(d);
  int16_t out[8];

  // f = -1: a value at every position from 1 on; P = 0 leaves them unfiltered, with a warning; an escape
  // carries a value outside the tree's symbols.
  BitWriter noise;
  noise.code("01" "00" "10");  // P 0, f -1, quant 1
  noise.raw(100, true);
  noise.code("10" "10" "11");
  noise.raw(1000, false);
  noise.code("10" "10" "10" "10");
  {
    SetTraceSwitch(1);
    LogCapture log(2);
    ASSERT_EQ(inst.decompress_frame(noise.frame, *d, trees, out), 0);
    EXPECT_NE(log.Text().find("LP_order is 0"), std::string::npos);
  }
  EXPECT_EQ(std::vector<int16_t>(out, out + 8), (std::vector<int16_t>{100, 1, 1, 1000, 1, 1, 1, 1}));

  // A pulse train of period 2 whose phase offset puts its first pulse before the frame: that pulse is dropped.
  BitWriter pulses;
  pulses.code("01" "01" "00" "10");  // P 0, f 0 (period 2), offset -1, quant 1
  pulses.raw(-7, true);
  pulses.code("10" "10" "10");
  ASSERT_EQ(inst.decompress_frame(pulses.frame, *d, trees, out), 0);
  EXPECT_EQ(std::vector<int16_t>(out, out + 8), (std::vector<int16_t>{-7, 0, 1, 0, 1, 0, 1, 0}));

  // More values than the frame has places fails the frame.
  BitWriter many = noise;
  many.code("10");
  LogCapture log(1);
  EXPECT_EQ(inst.decompress_frame(many.frame, *d, trees, out), 1);

  // The step-up recursion, and an order beyond the calculator's.
  lpc_info c = inst.calc_lpcs_init(2);
  c.k[1] = 0.5, c.k[2] = 0.25;
  ASSERT_EQ(inst.ks2as(c, 2), 0);
  EXPECT_EQ(c.a[2], (std::vector<double>{1, 0.625, 0.25}));
  EXPECT_EQ(inst.ks2as(c, 3), 1);
  EXPECT_NE(log.Text().find("Requested LP_order 3 greater than initialisation LP_order 2"), std::string::npos);

  // A compressed recording decoded whole at load: its frames in order, the total counted; a frame that fails
  // fails the recording.
  auto write = [&](const std::string& path, const std::vector<const C_wav::Frame*>& frames) {
    std::ofstream f(path, std::ios::binary);
    const int32_t n = static_cast<int32_t>(frames.size());
    f.write(reinterpret_cast<const char*>(&n), 4);
    for (const C_wav::Frame* fr : frames) {
      const uint16_t bits = static_cast<uint16_t>(fr->bits);
      f.write(reinterpret_cast<const char*>(&bits), 2);
      f.write(reinterpret_cast<const char*>(fr->data.data()), static_cast<std::streamsize>(fr->data.size()));
    }
  };
  write(dir + "/good.cwav", {&noise.frame, &pulses.frame});
  write(dir + "/bad.cwav", {&pulses.frame, &many.frame});
  long total = 5;
  std::unique_ptr<wav_info> w = inst.preload_Cwaveform(dir + "/good.cwav", 1, *d, trees, &total);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->samples, (std::vector<int16_t>{100, 1, 1, 1000, 1, 1, 1, 1, -7, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(total, 21);
  LogCapture badLog(1);
  EXPECT_FALSE(inst.preload_Cwaveform(dir + "/bad.cwav", 1, *d, trees, &total));
  EXPECT_EQ(total, 21);
  EXPECT_NE(badLog.Text().find("problem in file " + dir + "/bad.cwav, frame number = 1"), std::string::npos);
}

}  // namespace zelora::engine::test
