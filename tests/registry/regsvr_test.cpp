#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "registry/store.h"
#include "temp_store.h"

namespace {

struct Outcome {
    int exit_code;
    std::string output;
};

Outcome RunRegsvr(const std::string& arguments) {
    std::string command = std::string("'") + REGSVR_PATH + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    Outcome outcome{-1, {}};
    if (!pipe) return outcome;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
    int status = pclose(pipe);
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

TEST(RegsvrTest, ExplainsWhatCannotBeRegistered) {
    TempStoreFolder folder;
    struct Case {
        std::string arguments;
        int exit_code;
        std::string message;
    } cases[] = {
        {"", 2, "usage: regsvr [-u] LIBRARY"},
        {"-x lib.so", 2, "usage"},
        {"'" + folder.Folder() + "/missing.so'", 1, "could not be loaded"},
        {std::string("'") + NO_ENTRY_LIBRARY + "'", 1,
         "the entry point DllRegisterServer was not found"},
        {std::string("-u '") + NO_ENTRY_LIBRARY + "'", 1,
         "the entry point DllUnregisterServer was not found"},
    };
    for (const Case& c : cases) {
        Outcome outcome = RunRegsvr(c.arguments);
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.arguments;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos)
            << c.arguments << ": " << outcome.output;
    }
}

TEST(RegsvrTest, RegistersAndUnregistersALibrary) {
    TempStoreFolder folder;
    Outcome outcome = RunRegsvr(std::string("'") + TRELLON_LIBRARY + "'");
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("succeeded"), std::string::npos);
    std::unique_ptr<registry::Store> store;
    ASSERT_EQ(registry::Store::Open(folder.StorePath(), store), S_OK);
    EXPECT_TRUE(store->KeyExists(registry::Hive::ClassesRoot, "Trellon.TrellonObj"));

    outcome = RunRegsvr(std::string("-u '") + TRELLON_LIBRARY + "'");
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_FALSE(store->KeyExists(registry::Hive::ClassesRoot, "Trellon.TrellonObj"));
}

}  // namespace
