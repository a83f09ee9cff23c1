// Blocks through the buffer handler: calibration box, peaks, lookup, levels.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <vector>

#include "core/audio/levels.h"
#include "settings/form2.h"
#include "support/program_fixture.h"

namespace {

// Frames in one full block; with two 16-bit channels this makes the 5808 bytes of a capture
// buffer.
constexpr int kFrames = 1452;

// One block of interleaved samples: every frame `left`/`right`, with
// `extra` frames set on top.
struct Frame {
  int index;
  int16_t left, right;
};
// The extra frames are written last, so they replace the constant ones at their index. An index
// must lie in 0 to 1451, as nothing checks it.
std::vector<int16_t> Block(int16_t left, int16_t right, std::vector<Frame> extra = {}) {
  std::vector<int16_t> samples(2 * kFrames);
  for (int k = 0; k < kFrames; ++k) {
    samples[2 * k] = left;
    samples[2 * k + 1] = right;
  }
  for (const Frame& f : extra) {
    samples[2 * f.index] = f.left;
    samples[2 * f.index + 1] = f.right;
  }
  return samples;
}

class Measurement : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    ASSERT_TRUE(Start());
    ui.Clear();
  }

  // Hands one filled block to the program as the driver would.
  void Feed(const std::vector<int16_t>& samples) {
    ASSERT_TRUE(waveIn.Fill(samples));
  }
};

TEST_F(Measurement, TurnsBlocksIntoLevels) {
  struct Case {
    const char* name;
    const char* cal;
    bool stereo;
    std::vector<int16_t> block;
    int32_t peakL, peakR, peakM;
  };
  // The peak is divided by 10^((20 + cal) / 20), rounded and looked up. At -4 the divisor is 6.31,
  // so 10000 gives index 1585 and level 392; at 6 it is about 19.95, so full scale gives only
  // index 1642 and level 398. The middle value is the mean of both levels, rounded down: 300 and
  // 101 give 200. Mono puts that mean on all three.
  const Case cases[] = {
      {"silence", " 0", true, Block(0, 0), 1, 1, 1},
      {"full-scale negative sample", "-20", true, Block(0, 0, {{5, -32768, 0}}), 510, 1, 255},
      {"tie rounds to even: 8.5 -> 8", "0", true, Block(85, -85), 2, 2, 2},
      {"below -20 dB acts as -20", "-25", true, Block(100, 0), 30, 1, 15},
      {"positive calibration cannot reach the top", "6", true, Block(32767, -32768), 398, 398, 398},
      {"letters measure at 0 dB", "abc", true, Block(1000, 0), 30, 1, 15},
      {"mono shows the mean", "-20", false, Block(873, 243), 200, 200, 200},
      {"stereo keeps both sides", "-20", true, Block(873, 243), 300, 101, 200},
      {"last three frames are not read", "-20", true,
       Block(0, 0, {{1449, 32767, 32767}, {1450, -32768, -32768}, {1451, 32767, 32767}}), 1, 1, 1},
      {"worked chain at -4", "-4", true, Block(10000, -10000), 392, 392, 392},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form2->Edit1->setText(QString::fromLatin1(c.cal));
    MeterSettings.Stereo = c.stereo;
    // The calibration box is read again for each block, so the text set above already applies to
    // this one.
    Feed(c.block);
    EXPECT_EQ(Form1->Model().peakL, c.peakL);
    EXPECT_EQ(Form1->Model().peakR, c.peakR);
    EXPECT_EQ(Form1->Model().peakM, c.peakM);
  }
  EXPECT_TRUE(ui.events.empty());
  // A handler that kept a block would leave fewer than the three queued at the start.
  EXPECT_EQ(waveIn.Queued(), 3u) << "every block is replaced";
}

TEST_F(Measurement, CalibrationBoxAndHeadroomLabelFollowTheText) {
  Form2->Edit1->setText(QStringLiteral("-4"));
  Feed(Block(0, 0));
  EXPECT_FALSE(TForm2::BoxIsRed(Form2->Edit1));
  EXPECT_EQ(Form2->Label14->text(), QStringLiteral("4 dB"));
  // 10 to the power of (20 - 4) / 20, that is 10^0.8.
  EXPECT_NEAR(LevelDivisor(), 6.3096, 1e-4);

  Form2->Edit1->setText(QStringLiteral("-4x"));
  Feed(Block(0, 0));
  EXPECT_TRUE(TForm2::BoxIsRed(Form2->Edit1));
  EXPECT_EQ(Form2->Label14->text(), QStringLiteral("4 dB")) << "the label keeps its last text";
  // Text that is no number measures as 0 dB, whose divisor is 10; the last good value of -4 is not
  // carried on.
  EXPECT_EQ(LevelDivisor(), 10.0);

  // Blanks around the number are accepted, and valid text clears the red again.
  Form2->Edit1->setText(QStringLiteral(" -10 "));
  Feed(Block(0, 0));
  EXPECT_FALSE(TForm2::BoxIsRed(Form2->Edit1));
  EXPECT_EQ(Form2->Label14->text(), QStringLiteral("10 dB"));
}

TEST_F(Measurement, CalibrationUsesTheLocalesDecimalSeparator) {
  // With the comma as decimal point, "-2,5" is a valid number, and the label writes its value with
  // the same comma.
  ui.numberFormat.decimalPoint = u',';
  ui.numberFormat.groupSeparator = u'.';
  Form2->Edit1->setText(QStringLiteral("-2,5"));
  Feed(Block(0, 0));
  EXPECT_FALSE(TForm2::BoxIsRed(Form2->Edit1));
  EXPECT_EQ(Form2->Label14->text(), QStringLiteral("2,5 dB"));
}

TEST_F(Measurement, PartlyRecordedBlockMeasuresOnlyWhatWasRecorded) {
  Form2->Edit1->setText(QStringLiteral("-20"));
  // A loud block is released, then a block comes back with only two frames
  // recorded; the rest of it must not show what the released memory held.
  for (int i = 0; i < 3; ++i) Feed(Block(20000, 20000));
  ASSERT_EQ(Form1->Model().peakL, 510);
  // Four samples are two stereo frames. The peak of 100 at divisor 1 gives level 30, where
  // leftover samples of 20000 would show 510.
  Feed({100, 100, 0, 0});
  EXPECT_EQ(Form1->Model().peakL, 30);
  EXPECT_EQ(Form1->Model().peakR, 30);
}

}  // namespace
