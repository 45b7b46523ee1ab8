// The frame's Favorites menu.
#include "browser/shell/MainFrame.h"

void CMainFrame::RebuildFavoritesMenu() {
}

int CMainFrame::BuildFavoritesMenu(const CString&, int, CMenu*) {
  return 0;
}

void CMainFrame::OnFavorite(UINT) {
}

void CMainFrame::OnAddFavorite() {
}

void CMainFrame::OnOrganizeFavorites() {
}
