// Untyped pointer lists. Neither list owns its elements (except SimpleList::deleteAll); every
// node is its own allocation, so adding never fails short of "Out of Memory!". Elements are
// compared by identity only.
#pragma once
#include <cstdint>

class List {
public:
    struct Node {
        Node* next;
        Node* prev;
        void* data;
    };

    List() = default;
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // Frees every node; the elements are left alone.
    void clear();
    Node* append(void* data);
    Node* prepend(void* data);
    // Data of the node at 0-based index n; null when n is out of range.
    void* at(int32_t n) const;
    // Index of the first node holding data, -1 when none does.
    int32_t indexOf(const void* data) const;
    // Unlinks the head node and returns its data; null on an empty list.
    void* popFront();
    void removeNode(Node* node);
    // Removes the first node holding data; false when none did.
    bool remove(const void* data);

    Node* head() const { return head_; }
    Node* tail() const { return tail_; }
    int32_t count() const { return count_; }

private:
    friend class ListIterator;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int32_t count_ = 0;
};

// A position in a List. No current node means before the head (fresh) or past the tail.
class ListIterator {
public:
    explicit ListIterator(List& list) : list_(&list) {}

    // To the head first, then on; true while on a node.
    bool next();
    void* current() const { return current_ ? current_->data : nullptr; }
    // Links a new node before the current one (at the head without one); stays where it is.
    void insertBefore(void* data);
    // Removes the current node and steps back, so that next() goes on with its successor.
    void removeCurrent();

private:
    List* list_;
    List::Node* current_ = nullptr;
};

class SimpleList {
public:
    struct Node {
        Node* next;
        void* data;
    };

    SimpleList() = default;
    ~SimpleList();
    SimpleList(const SimpleList&) = delete;
    SimpleList& operator=(const SimpleList&) = delete;

    Node* append(void* data);
    Node* prepend(void* data);
    void* at(int32_t n) const;
    void* popFront();
    // Pops every node and releases each element as plain memory: no destructor runs, so
    // only for lists of plain records.
    void deleteAll();

    Node* head() const { return head_; }
    Node* tail() const { return tail_; }
    int32_t count() const { return count_; }

private:
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int32_t count_ = 0;
};

class SimpleListIterator {
public:
    explicit SimpleListIterator(SimpleList& list) : list_(&list) {}

    bool next();
    void* current() const { return current_ ? current_->data : nullptr; }

private:
    SimpleList* list_;
    SimpleList::Node* current_ = nullptr;
};
