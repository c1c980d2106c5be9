#pragma once
// A work area of one record for the evaluator's tests, fuzz target and benchmark.

#include "platform/expr/expr.h"

#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vorlap::expr::test {

class RecordContext : public Context {
public:
    RecordContext() = default;
    RecordContext(std::vector<std::pair<std::string, Value>> fields, long recNo = 1,
                  bool deleted = false)
        : recNo_(recNo), deleted_(deleted) {
        for (auto& [name, value] : fields) {
            names_.push_back(name);
            values_.push_back(std::move(value));
        }
        // One identity per list of field names, kept for the whole run, as a table engine
        // would take it from the table's structure.
        static std::set<std::vector<std::string>> layouts;
        layoutId_ = &*layouts.insert(names_).first;
    }

    int fieldPos(std::string_view name) const override {
        ++lookups;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (names_[i].size() != name.size()) continue;
            bool same = true;
            for (std::size_t k = 0; k < name.size() && same; ++k)
                same = std::toupper(static_cast<unsigned char>(names_[i][k])) ==
                       std::toupper(static_cast<unsigned char>(name[k]));
            if (same) return static_cast<int>(i) + 1;
        }
        return 0;
    }
    Value fieldGet(int pos) const override {
        return pos >= 1 && pos <= static_cast<int>(values_.size())
                   ? values_[static_cast<std::size_t>(pos) - 1]
                   : Value();
    }
    const void* layout() const override { return layoutId_; }
    long recNo() const override { return recNo_; }
    bool deleted() const override { return deleted_; }

    void set(int pos, Value v) { values_[static_cast<std::size_t>(pos) - 1] = std::move(v); }

    mutable int lookups = 0; // calls of fieldPos, to see that positions are remembered

private:
    std::vector<std::string> names_;
    std::vector<Value> values_;
    long recNo_ = 1;
    bool deleted_ = false;
    const void* layoutId_ = nullptr;
};

} // namespace vorlap::expr::test
