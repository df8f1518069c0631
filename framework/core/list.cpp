/*
 * Keeps untyped pointers in two kinds of list: List, doubly linked and walked by ListIterator, and
 * SimpleList, singly linked and walked by SimpleListIterator. Every node comes from new, so an
 * exhausted heap throws instead of returning null, and each list keeps head_, tail_ and count_ in
 * step on every add and remove. ListIterator is a friend of List, so its insertBefore links a node
 * itself and raises count_ directly. Removal frees the node only; the element stays the caller's.
 */
#include "framework/core/list.h"

#include <new>

// --- List ------------------------------------------------------------------------------------

void List::clear() {
    while (count_ > 0) popFront();
}

// On an empty list the new node is both head and tail; otherwise it hangs after the old tail.
List::Node* List::append(void* data) {
    Node* node = new Node{nullptr, tail_, data};
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count_;
    return node;
}

List::Node* List::prepend(void* data) {
    Node* node = new Node{head_, nullptr, data};
    if (head_)
        head_->prev = node;
    else
        tail_ = node;
    head_ = node;
    ++count_;
    return node;
}

// Walks from the head: on a list of three, n = 2 takes two steps and lands on the last node.
void* List::at(int32_t n) const {
    if (n < 0 || n >= count_) return nullptr;
    Node* node = head_;
    while (n-- > 0) node = node->next;
    return node->data;
}

int32_t List::indexOf(const void* data) const {
    int32_t index = 0;
    for (Node* node = head_; node; node = node->next, ++index)
        if (node->data == data) return index;
    return -1;
}

void* List::popFront() {
    if (!head_) return nullptr;
    void* data = head_->data;
    removeNode(head_);
    return data;
}

// Relinks the neighbours, or moves head_ or tail_ when the node sits at an end; frees the node but
// not its data.
void List::removeNode(Node* node) {
    if (node->prev)
        node->prev->next = node->next;
    else
        head_ = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tail_ = node->prev;
    delete node;
    --count_;
}

bool List::remove(const void* data) {
    for (Node* node = head_; node; node = node->next) {
        if (node->data == data) {
            removeNode(node);
            return true;
        }
    }
    return false;
}

// --- ListIterator ----------------------------------------------------------------------------

bool ListIterator::next() {
    current_ = current_ ? current_->next : list_->head();
    return current_ != nullptr;
}

// Without a current node, or at the head, prepend keeps head_ right. Otherwise the new node lies
// between two existing nodes, so head_ and tail_ stay as they are.
void ListIterator::insertBefore(void* data) {
    if (!current_ || !current_->prev) {
        list_->prepend(data);
        return;
    }
    List::Node* before = current_->prev;
    List::Node* node = new List::Node{current_, before, data};
    before->next = node;
    current_->prev = node;
    ++list_->count_;
}

// Stepping back before the delete keeps the iterator off the freed node. At the head, current_
// becomes null, and next() then starts again from the new head, which is the removed node's
// successor.
void ListIterator::removeCurrent() {
    if (!current_) return;
    List::Node* node = current_;
    current_ = node->prev;
    list_->removeNode(node);
}

// --- SimpleList ------------------------------------------------------------------------------

SimpleList::~SimpleList() {
    while (head_) popFront();
}

SimpleList::Node* SimpleList::append(void* data) {
    Node* node = new Node{nullptr, data};
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count_;
    return node;
}

// tail_ is set only when the list was empty; otherwise the old head stays behind the new one.
SimpleList::Node* SimpleList::prepend(void* data) {
    Node* node = new Node{head_, data};
    if (!tail_) tail_ = node;
    head_ = node;
    ++count_;
    return node;
}

void* SimpleList::at(int32_t n) const {
    if (n < 0 || n >= count_) return nullptr;
    Node* node = head_;
    while (n-- > 0) node = node->next;
    return node->data;
}

// Emptying the list must clear tail_ as well, or the next append would link onto the freed node.
void* SimpleList::popFront() {
    if (!head_) return nullptr;
    Node* node = head_;
    void* data = node->data;
    head_ = node->next;
    if (!head_) tail_ = nullptr;
    delete node;
    --count_;
    return data;
}

// The elements are released by ::operator delete, which here is std::free.
void SimpleList::deleteAll() {
    while (head_) ::operator delete(popFront());
}

// --- SimpleListIterator ----------------------------------------------------------------------

bool SimpleListIterator::next() {
    current_ = current_ ? current_->next : list_->head();
    return current_ != nullptr;
}
