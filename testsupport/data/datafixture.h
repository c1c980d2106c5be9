#pragma once
// A temporary evaluation folder for table objects, the messages shown recorded, and every
// work area closed after each test.

#include "platform/table/workarea.h"
#include "testsupport/testsupport.h"
#include "toolkit/mensagens.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vorlap::test {

class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousSink_ = installMessageSink([this](const Mensagem& m) {
            messages_.push_back(m);
            return 1;
        });
    }
    void TearDown() override {
        table::closeAllAreas();
        table::selectArea(1);
        installMessageSink(std::move(previousSink_));
    }
    // From here on the messages are still recorded and every question is answered with what
    // the returned value holds when it is asked (it starts as `first`).
    std::shared_ptr<int> answerQuestions(int first) {
        auto answer = std::make_shared<int>(first);
        installMessageSink([this, answer](const Mensagem& m) {
            messages_.push_back(m);
            return *answer;
        });
        return answer;
    }
    std::string folder() const { return fromPath(dir_.path()); }
    std::string file(const std::string& name) const { return fromPath(dir_ / name); }
    bool exists(const std::string& name) const { return table::fileExists(file(name)); }

    // The texts of the messages of one kind shown so far.
    std::vector<std::string> shown(Mensagem::Tipo kind) const {
        std::vector<std::string> out;
        for (const auto& m : messages_)
            if (m.tipo == kind) out.push_back(m.texto);
        return out;
    }

    TempDir dir_;
    std::vector<Mensagem> messages_;
    MessageSink previousSink_;
};

} // namespace vorlap::test
