#pragma once
// A history store over an in-memory vault, for the history tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/history/history_store.h"
#include "fs/mem_fs.h"

namespace tavrik {

class HistoryFixture : public ::testing::Test {
protected:
    std::shared_ptr<MemFs> fs = std::shared_ptr<MemFs>(MemFs::empty());
    HistoryStore store = HistoryStore::open(fs, "dev1");

    HistoryStore other_device(const std::string& device) const {
        return HistoryStore::open(fs, device);
    }

    std::string read(const std::string& path) {
        auto bytes = fs->read(path);
        EXPECT_TRUE(bytes.ok()) << path;
        return bytes.ok() ? *bytes : std::string();
    }

    void write(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(fs->write(path, bytes).ok()) << path;
    }
};

}  // namespace tavrik
