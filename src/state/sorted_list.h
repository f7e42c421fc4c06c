#pragma once
// A sorted list box as the record holds it: texts in sorted order, a 32-bit
// item value with each, and the selected index (-1 when none).
#include <cstdint>
#include <string>
#include <vector>

namespace vorlip {

struct ListItem {
  std::string text;  // image bytes, one character each (Latin-1)
  std::int32_t itemData = 0;
};

class SortedList {
 public:
  // Adds `text` at its sorted place, after any equal text; returns that index
  // (the list's NewIndex).  Logarithmic time, amortised.
  int AddItem(const std::string& text);
  void SetItemData(int index, std::int32_t value);
  std::int32_t ItemData(int index) const;
  const std::string& Text(int index) const;
  void Clear();
  int ListCount() const { return static_cast<int>(nodes_.size()); }
  // Every item in list order.
  const std::vector<ListItem>& Items() const;

  int ListIndex = -1;
  int NewIndex = -1;

 private:
  // The items live in a binary search tree kept in `nodes_` (in the order
  // they were added), each node counting the items of its subtree so that
  // an index is found by descending.  A path that grows too long for the
  // count rebuilds the subtree above it, balanced.
  struct Node {
    ListItem item;
    int left = -1;
    int right = -1;
    int size = 1;
  };
  int Size(int node) const { return node < 0 ? 0 : nodes_[static_cast<std::size_t>(node)].size; }
  Node& At(int node) { return nodes_[static_cast<std::size_t>(node)]; }
  int Find(int index) const;  // the node at list index `index`, checked
  void InOrder(int node, std::vector<int>& out) const;
  int Build(const std::vector<int>& order, int first, int last);  // [first, last)
  void Rebalance(const std::vector<int>& path, int added);

  std::vector<Node> nodes_;
  int root_ = -1;
  std::vector<int> path_;  // AddItem's path, kept so its room is reused
  mutable std::vector<ListItem> ordered_;  // Items(), rebuilt after a change
  mutable bool orderedCurrent_ = true;
};

// Order of the lists: the texts uppercased as Latin-1 and compared by code point.
bool ListTextLess(const std::string& a, const std::string& b);

}  // namespace vorlip
