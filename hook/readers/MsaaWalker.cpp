#include "MsaaWalker.h"

#include "TovException.h"

CMsaaWalker::CMsaaWalker(const CAccessible& object, bool listItems)
    : CAccessible(object), m_listItems(listItems) {}

CMsaaWalker::CMsaaWalker(const CAccessible& current, const CAccessible& root, bool listItems)
    : CAccessible(current), m_root(root), m_listItems(listItems) {}

CMsaaWalker::~CMsaaWalker() = default;

bool CMsaaWalker::Navigate(long) { return false; }
bool CMsaaWalker::MoveFirstChild() { return false; }
bool CMsaaWalker::MoveLastChild() { return false; }
bool CMsaaWalker::MoveToParent() { return false; }
bool CMsaaWalker::MoveNextSibling() { return false; }
bool CMsaaWalker::MovePreviousSibling() { return false; }
bool CMsaaWalker::MovePrevious() { return false; }
bool CMsaaWalker::MoveNext() { return false; }
bool CMsaaWalker::FindReadable(long) { return false; }
bool CMsaaWalker::MoveToFirstReadable() { return false; }
bool CMsaaWalker::MoveToLastReadable() { return false; }
void CMsaaWalker::SetFlags(bool listItems) { m_listItems = listItems; }
bool CMsaaWalker::FindAncestorByRole(long) { return false; }
bool CMsaaWalker::FindPreviousByRole(long) { return false; }
bool CMsaaWalker::IsAtRoot() { return IsSameObject(m_root); }
bool CMsaaWalker::IsReadable() { return false; }
bool CMsaaWalker::MoveNextShown() { return false; }
bool CMsaaWalker::MovePreviousShown() { return false; }
bool CMsaaWalker::MoveToShownSibling(long) { return false; }
