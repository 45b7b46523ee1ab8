// The speech-output library in a program whose ANSI code page is UTF-8 (as the desktop reading program's is):
// a Japanese voice takes its text in the process's code page, which holds Japanese, not in code page 932.
#include <gtest/gtest.h>

#include "FakeRuntime.h"
#include "VekSupport.h"
#include "speech_output/VekLimits.h"
#include "tts/runtime.h"
#include "win/text.h"

ZELORA_PROGRAM_CODE_PAGE_UTF8;

FakeTsiControl fakeTsiControl;

namespace {

TEST(Utf8Process, AJapaneseVoiceReadsTheProcesssCodePage) {
  ResetFakeRuntime();
  zelora::vek::VekLimits limits;
  limits.engineStartMs = 2000;
  limits.threadStopMs = 1000;
  zeloraVekLimits = limits;
  ASSERT_TRUE(zelora::test::SetRuntimeFolder(zelora::test::FakeRuntimeFolder()));
  ASSERT_TRUE(zelora::test::SetRuntimeFolder("", zelora::test::kAppPathKey));
  int id = 0;
  ASSERT_EQ(vekInit(&id), VEK_OK);
  ASSERT_EQ(vekSetVoice(id, 9, 12), VEK_OK);
  EXPECT_EQ(fakeTsiControl.params[TSI_PARAM_LANGUAGE], TSI_LANG_JAPANESE);
  EXPECT_EQ(fakeTsiControl.params[TSI_PARAM_TEXT_CODE_PAGE], 1);
  EXPECT_EQ(vekClose(id), VEK_OK);
}

}  // namespace
