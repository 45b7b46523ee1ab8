// The frame's reading and speech commands.
#include "browser/shell/MainFrame.h"

void CMainFrame::SetReadingMode(int) {
}

void CMainFrame::SetForcedLanguage(int, int) {
}

bool CMainFrame::HasLanguage(int) {
  return false;
}

void CMainFrame::ApplyZoom(float) {
}

void CMainFrame::OnReadingMode(UINT) {
}

void CMainFrame::OnSpeakReadingMode() {
}

void CMainFrame::OnNextReadingMode() {
}

void CMainFrame::OnSettingsDialog() {
}

void CMainFrame::OnOptionsDialog() {
}

void CMainFrame::OnReadingOptionsDialog() {
}

void CMainFrame::OnSearchEngines() {
}

void CMainFrame::OnVoiceLanguageAuto() {
}

void CMainFrame::OnVoiceLanguageEnglishUS() {
}

void CMainFrame::OnVoiceLanguageEnglishUK() {
}

void CMainFrame::OnVoiceLanguageSpanish() {
}

void CMainFrame::OnVoiceLanguageFrench() {
}

void CMainFrame::OnVoiceLanguageGerman() {
}

void CMainFrame::OnVoiceLanguageItalian() {
}

void CMainFrame::OnVoiceLanguagePortuguese() {
}

void CMainFrame::OnVoiceLanguageFinnish() {
}

void CMainFrame::OnDefaultVoiceLanguage(UINT) {
}

void CMainFrame::OnTogglePunctuation() {
}

void CMainFrame::OnFaster() {
}

void CMainFrame::OnSlower() {
}

void CMainFrame::OnVolumeControl() {
}

void CMainFrame::OnMagnifier() {
}

void CMainFrame::OnZoom(UINT) {
}
