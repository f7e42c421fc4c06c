/*
 * Keeps texts sorted in a binary search tree whose nodes sit in one vector and link by position,
 * so the links survive the vector's growth. Subtree sizes yield both the list index of a new item
 * and the item at a given index without walking the list. AddItem hangs each item on as a leaf,
 * and Rebalance then rebuilds one subtree if the path has grown too long. Items flattens the tree
 * into a cached copy, which AddItem and SetItemData mark as out of date.
 */
#include "state/sorted_list.h"

#include <algorithm>
#include <cmath>

#include "state/failure.h"

namespace vorlip {

namespace {

char32_t UpperLatin1(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  // 0xF7 is the division sign; without the exception it would become 0xD7, the multiplication
  // sign.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xB5) return 0x039C;  // micro sign -> capital mu
  if (c == 0xFF) return 0x0178;  // y with diaeresis -> capital Y with diaeresis
  return c;
}

// A subtree is out of balance when one side holds more than this share of it.
constexpr int kHeavyNumerator = 2, kHeavyDenominator = 3;

}  // namespace

// Texts that differ only in case are not less either way round, so AddItem treats them as equal.
// Where one text is the start of the other, the shorter comes first.
bool ListTextLess(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;  // the same in any case
    const char32_t upperX = UpperLatin1(x), upperY = UpperLatin1(y);
    if (upperX != upperY) return upperX < upperY;
  }
  return a.size() < b.size();
}

int SortedList::AddItem(const std::string& text) {
  const int added = ListCount();
  // The node is added before the descent, which holds references into nodes_ that a reallocation
  // would leave dangling.
  nodes_.push_back(Node{ListItem{text, 0}});
  orderedCurrent_ = false;
  std::vector<int>& path = path_;  // from the root down to the new node's parent
  path.clear();
  int index = 0;
  for (int node = root_; node >= 0;) {
    path.push_back(node);
    Node& n = At(node);
    int& next = ListTextLess(text, n.item.text) ? n.left : n.right;
    // Going right passes the node and its whole left subtree: with 3 items on the left, the index
    // grows by 4.
    if (&next == &n.right) index += Size(n.left) + 1;  // equal texts: after the earlier ones
    if (next < 0) {
      next = added;
      break;
    }
    node = next;
  }
  if (root_ < 0) root_ = added;
  // Each ancestor gains one item, and Rebalance relies on these sizes being up to date.
  for (int node : path) ++At(node).size;
  Rebalance(path, added);

  NewIndex = index;
  // Keeps the same item selected when the new one lands at or before it; -1 stays, as NewIndex is
  // at least 0 here.
  if (ListIndex >= NewIndex) ++ListIndex;
  return NewIndex;
}

void SortedList::Rebalance(const std::vector<int>& path, int added) {
  // A depth within log base 3/2 of the count keeps every search logarithmic.
  const double limit = std::log(static_cast<double>(ListCount())) / std::log(1.5);
  // The path's length is the new node's depth. With 10 items the limit is about 5.7, so depth 5
  // passes and depth 6 leads to a rebuild.
  if (static_cast<double>(path.size()) <= limit) return;
  int child = added;
  // Climbs from the new leaf to the lowest ancestor with too heavy a child: 5 items of 7 is too
  // many (15 > 14), 4 of 6 is not (12 = 12). A depth over the limit means there is such an
  // ancestor.
  for (std::size_t k = path.size(); k-- > 0;) {
    const int node = path[k];
    if (Size(child) * kHeavyDenominator > Size(node) * kHeavyNumerator) {
      std::vector<int> order;
      InOrder(node, order);
      const int rebuilt = Build(order, 0, static_cast<int>(order.size()));
      if (k == 0) {
        root_ = rebuilt;
      } else {
        // Only the link from above needs changing; the subtree holds the same items, so the sizes
        // above it still hold.
        Node& parent = At(path[k - 1]);
        (parent.left == node ? parent.left : parent.right) = rebuilt;
      }
      return;
    }
    child = node;
  }
}

void SortedList::InOrder(int node, std::vector<int>& out) const {
  // An explicit stack of nodes whose left side is being visited takes the place of recursion.
  std::vector<int> pending;
  while (node >= 0 || !pending.empty()) {
    for (; node >= 0; node = nodes_[static_cast<std::size_t>(node)].left) pending.push_back(node);
    node = pending.back();
    pending.pop_back();
    out.push_back(node);
    node = nodes_[static_cast<std::size_t>(node)].right;
  }
}

int SortedList::Build(const std::vector<int>& order, int first, int last) {
  if (first >= last) return -1;
  // The middle item becomes the root, so the halves differ by at most one item: for [0, 5) it is
  // item 2, with two on each side.
  const int middle = first + (last - first) / 2;
  const int node = order[static_cast<std::size_t>(middle)];
  const int left = Build(order, first, middle);
  const int right = Build(order, middle + 1, last);
  Node& n = At(node);
  n.left = left;
  n.right = right;
  n.size = last - first;
  return node;
}

int SortedList::Find(int index) const {
  if (index < 0 || index >= ListCount()) Fail(FailureKind::ListIndex, "list index " + std::to_string(index) + " outside the list", index);
  int node = root_;
  for (;;) {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    const int before = Size(n.left);
    if (index == before) return node;
    if (index < before) {
      node = n.left;
    } else {
      // The index becomes relative to the right subtree: index 5 with 3 items before the node
      // becomes 1.
      index -= before + 1;
      node = n.right;
    }
  }
}

const std::vector<ListItem>& SortedList::Items() const {
  if (!orderedCurrent_) {
    std::vector<int> order;
    order.reserve(nodes_.size());
    InOrder(root_, order);
    ordered_.clear();
    ordered_.reserve(order.size());
    for (int node : order) ordered_.push_back(nodes_[static_cast<std::size_t>(node)].item);
    orderedCurrent_ = true;
  }
  return ordered_;
}

void SortedList::SetItemData(int index, std::int32_t value) {
  At(Find(index)).item.itemData = value;
  // ordered_ holds copies of the items, so a changed value has to reach it through a rebuild.
  orderedCurrent_ = false;
}

std::int32_t SortedList::ItemData(int index) const {
  return nodes_[static_cast<std::size_t>(Find(index))].item.itemData;
}

const std::string& SortedList::Text(int index) const { return nodes_[static_cast<std::size_t>(Find(index))].item.text; }

void SortedList::Clear() {
  nodes_.clear();
  path_.clear();
  root_ = -1;
  ordered_.clear();
  orderedCurrent_ = true;
  ListIndex = -1;
  NewIndex = -1;
}

}  // namespace vorlip
