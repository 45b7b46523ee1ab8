// A page reader over the real browser control and component, wired to the recording doubles as the main frame
// wires the real views. A test adjusts the settings and outputs after SetUp, then calls Load.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testsupport/ReaderDoubles.h"
#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "com/runtime.h"
#include "dax/com/CoDaxBrowser.h"
#include "html/browser.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/Support.h"

class RealPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(zelora::html::CreateWebBrowser(nullptr, control.Out()), S_OK);
    zelora::com::ComPtr<CoDaxBrowser> made = zelora::com::Make<CoDaxBrowser>();
    ASSERT_TRUE(made);
    dax = zelora::com::ComPtr<IDaxBrowser>(static_cast<IDaxBrowser*>(made.Get()));
    ASSERT_EQ(dax->put_WebBrowser(control.Get()), S_OK);
    textView.settings = &settings;
    textView.browser = dax.Get();
    cursor.SetTextView(&textView);
  }
  void TearDown() override {
    reader.reset();
    dax = nullptr;
    control = nullptr;
    CoUninitialize();
  }
  // Makes the reader and loads a page of tests/fixtures into the control.
  void Load(const char* fixture) {
    reader = std::make_unique<CPageReader>(&frame, &view, &textView, &announcer, &settings, &cursor, dax.Get());
    const std::string path = zelora::test::Fixture(fixture);
    zelora::com::ComVariant url(std::u16string(u"file://") + std::u16string(path.begin(), path.end()));
    ASSERT_EQ(control->Navigate2(&url, nullptr, nullptr, nullptr, nullptr), S_OK);
    ASSERT_TRUE(zelora::html::WaitForBrowser(control.Get(), 10000));
  }

  CSettings settings;
  zelora::test::RecordingFrame frame;
  zelora::test::RecordingGraphicsView view;
  zelora::test::RecordingTextView textView;
  CAnnouncer announcer;
  CLineCursor cursor;
  zelora::com::ComPtr<IWebBrowser2> control;
  zelora::com::ComPtr<IDaxBrowser> dax;
  std::unique_ptr<CPageReader> reader;
};
