// The workflows' own decisions, without a server: what stops an action before
// any request, the free identity of a new contribution, the download
// directory's separator, and the texts they add.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/tests/text_pair_checks.h"
#include "platform/tests/file_temp_dir.h"
#include "tests/support/list_records.h"
#include "tests/support/scoped_environment.h"
#include "workflow/fetch_contribution.h"
#include "workflow/save_contribution.h"
#include "workflow/tests/recorded_steps.h"
#include "workflow/workflow_texts.h"

namespace zqc {
namespace {

// An address nothing listens on: a request that went out would be seen as
// NotConnected, never as the stop the case expects.
ServerAccess Nowhere() {
    ServerAccess server;
    server.config.host = "127.0.0.1";
    server.config.port = 9;
    return server;
}

// Each row spoils one input and leaves the other usable: two blanks as description with a readable
// file, then a good description with a path where no file was written. The texts differ, so a stop
// by the wrong check fails too.
TEST(WorkflowSave, WhatStopsASaveBeforeAnyRequest) {
    const test::LanguageScope english(LanguageEnglish);
    test::TemporaryDirectory directory;
    const std::string file = directory.File("demo.zq");
    test::WriteBytes(file, "Debug");
    struct Case {
        const char* name;
        std::string description;
        std::string filePath;
        std::string cache;  // XDG_CACHE_HOME
        OutcomeKind kind;
        std::string text;
    };
    const Case cases[] = {
        {"no description", "  ", file, directory.Path(), OutcomeKind::BadInput, "Description or file missing"},
        {"file gone", "d", directory.File("gone.zq"), directory.Path(), OutcomeKind::BadInput,
         "Unable To read the chosen file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rows point the cache at an existing directory, so that the work directory is not
        // what stops the save. The variable has to be set before Save runs.
        const test::ScopedEnvironmentVariable cache("XDG_CACHE_HOME", c.cache);
        workflow::SaveInput input;
        input.values.sdescription = c.description;
        input.values.file = "demo.zq";
        input.values.filePath = c.filePath;
        input.categoryCode = "C013";
        input.stamp = "1300000000";
        test::RecordedSteps steps;
        const workflow::SaveResult result = workflow::Save(input, Nowhere(), {"alice", "pw"}, steps);
        EXPECT_EQ(result.outcome.kind, c.kind);
        EXPECT_EQ(result.outcome.text, c.text);
        EXPECT_TRUE(result.outcome.KeepsForm());
        EXPECT_EQ(steps.waits, 0) << "nothing was sent";
        EXPECT_FALSE(steps.workerOutcome.has_value());
    }
}

TEST(WorkflowSave, WithoutAPrivateWorkDirectoryNothingIsSent) {
    const test::LanguageScope english(LanguageEnglish);
    test::TemporaryDirectory directory;
    workflow::SaveInput input;
    input.values.sdescription = "d";
    input.values.file = "demo.zq";
    input.values.filePath = directory.File("demo.zq");
    // Description and file are both good here, so the save passes the checks of the test above and
    // gets as far as its work directory.
    test::WriteBytes(input.values.filePath, "Debug");
    input.categoryCode = "C013";
    input.stamp = "1300000000";
    test::WriteBytes(directory.File("plain"), "a file where the cache directory should be");
    // A path that names a plain file cannot take a subdirectory, whatever rights the test runs
    // with; a read-only directory would not stop root.
    const test::ScopedEnvironmentVariable cache("XDG_CACHE_HOME", directory.File("plain"));
    test::RecordedSteps steps;
    const workflow::SaveResult result = workflow::Save(input, Nowhere(), {"alice", "pw"}, steps);
    // Failed, not BadInput: nothing the user entered is wrong.
    EXPECT_EQ(result.outcome.kind, OutcomeKind::Failed);
    EXPECT_EQ(result.outcome.text, "Unable To make the private work directory for the copy of the file");
    EXPECT_EQ(steps.waits, 0);
}

// Seconds 0, 1 and 3 are taken by an xmlfile and second 2 by a hostfile, so a search from
// 1300000000 passes four stamps and stops at 1300000004.
TEST(WorkflowSave, ATakenStampMovesOnToTheNextFreeSecond) {
    std::vector<test::RecordText> records;
    for (const char* stamp : {"1300000000", "1300000001", "1300000003"}) {
        test::RecordText record;
        record.xmlfile = NewContributionIdentity(stamp).xmlfile;
        // This hostfile is not the one the stamp would give, so these three records can match by
        // xmlfile alone.
        record.hostfile = "other-" + std::string(stamp);
        records.push_back(record);
    }
    // A hostfile alone counts too: the upload would replace its file.
    test::RecordText other;
    other.xmlfile = "other.xml";
    // If hostfiles were ignored, the search would stop at this stamp and give C1300000002.000.xml.
    other.hostfile = NewContributionIdentity("1300000002").hostfile;
    records.push_back(other);
    ContributionLibrary listed;
    test::LoadRecords(listed, records);
    // A record lost in loading would free its stamp and make the checks below fail for the wrong
    // reason, so the test ends here in that case.
    ASSERT_EQ(listed.ContributionCount(), 4);
    EXPECT_EQ(workflow::FreeIdentity(listed, "1300000000").xmlfile, "C1300000004.000.xml");
    EXPECT_EQ(workflow::FreeIdentity(listed, "1300000005").date, "1300000005");
}

TEST(WorkflowFetch, TheDownloadDirectoryEndsWithOneSeparator) {
    // The preferred separator is a wchar_t on Windows, where it is a backslash, hence the cast.
    constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    // A separator is added only where one is lacking: a forward slash already counts, the root is
    // not doubled, and an empty directory stays empty, since a lone separator would name the root.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/u/downloads", std::string("/home/u/downloads") + separator},
        {"/home/u/downloads/", "/home/u/downloads/"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& [directory, expected] : cases) EXPECT_EQ(workflow::WithSeparator(directory), expected) << directory;
}

TEST(WorkflowFetch, ARecordWithoutAFileStartsNothing) {
    const test::LanguageScope french(LanguageFrench);
    // None of these names a file: nothing at all, the parent directory, and a path with nothing
    // after its last slash. The hostfile is filled in, so the file name alone decides.
    for (const char* file : {"", "..", "dir/"}) {
        SCOPED_TRACE(file);
        workflow::FetchInput input;
        input.hostfile = "C1.000.bin";
        input.file = file;
        input.directory = "/tmp/";
        test::RecordedSteps steps;
        const Outcome outcome = workflow::Fetch(input, Nowhere(), steps);
        EXPECT_EQ(outcome.kind, OutcomeKind::BadInput);
        EXPECT_EQ(outcome.text, "Cette contribution n'a pas de fichier");
        EXPECT_FALSE(steps.workerOutcome.has_value());
        // The refusal travels in the returned outcome; no step is recorded, not even a message.
        EXPECT_TRUE(steps.steps.empty());
    }
}

TEST(WorkflowTexts, ReadInTheLanguageInForce) {
    test::ExpectTexts({
        {"CreatedWithoutFile", WorkflowTexts::CreatedWithoutFile, "La contribution est cr\xE9\xE9" "e sans son fichier",
         "The contribution was created without its file"},
        {"WorkerNotStarted", WorkflowTexts::WorkerNotStarted, "Impossible de d\xE9marrer la t\xE2" "che de fond",
         "Unable To start the background task"},
        {"SaveNoAnswer", WorkflowTexts::SaveNoAnswer,
         "Le serveur n'a pas r\xE9pondu : la contribution est peut-\xEAtre enregistr\xE9" "e, peut-\xEAtre pas",
         "The server did not answer : the contribution may or may not have been saved"},
        {"NoFile", WorkflowTexts::NoFile, "Cette contribution n'a pas de fichier", "This contribution has no file"},
    });
}

TEST(WorkflowTexts, AFailedDownloadNamesItsReason) {
    const test::LanguageScope french(LanguageFrench);
    DownloadResult result;
    result.status = DownloadStatus::HttpError;
    result.httpStatus = 404;
    EXPECT_EQ(WorkflowTexts::DownloadFailedBecause("/d/x.zq", result),
              "Impossible de t\xE9l\xE9" "charger le fichier /d/x.zq (statut HTTP 404)");
    // The same result is used again with httpStatus still 404: the status picks the reason, and
    // the old number must not show up.
    result.status = DownloadStatus::NotConnected;
    EXPECT_EQ(WorkflowTexts::DownloadFailedBecause("/d/x.zq", result),
              "Impossible de t\xE9l\xE9" "charger le fichier /d/x.zq (connexion impossible avec le serveur)");
}

}  // namespace
}  // namespace zqc
