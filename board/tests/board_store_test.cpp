// The board's store against each of its databases: one verified entry per
// run, one row per name in the top list, claims that two connections never
// share, and runs given back after the board's own faults.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <pqxx/pqxx>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "board/store.h"
#include "board/tests/test_database.h"

namespace {

class BoardStoreTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { store = OpenStore(database); }
  // Claims the oldest queued run, which must be id, and writes its verdict.
  void Verify(const std::string& id, const RunVerdict& verdict) {
    const auto claimed = store->ClaimRun("here", ++now, 0);
    ASSERT_TRUE(claimed.has_value());
    ASSERT_EQ(claimed->id, id);
    store->FinishRun(id, verdict);
  }
  void Add(const std::string& id, const std::string& name) {
    store->AddRun(id, name, "replay of " + id, ++now, "sender of " + id);
  }

  boardtest::TestDatabase testDatabase{GetParam()};
  const std::string& database = testDatabase.url;
  std::unique_ptr<Store> store;
  int64_t now = 1000;
};

// How many runs still hold a sender, read past the store.
int64_t RunsWithASender(const std::string& database) {
  const std::string count = "SELECT COUNT(*) FROM runs WHERE sender IS NOT NULL";
  if (database.rfind("sqlite:", 0) == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(database.substr(7).c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, count.c_str(), -1, &statement, nullptr);
    const int64_t runs =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return runs;
  }
  pqxx::connection connection(database);
  pqxx::work work(connection);
  return work.exec1(count)[0].as<int64_t>();
}

RunVerdict Played(int64_t seed, int64_t frames, const std::string& checksum, int64_t score) {
  RunVerdict verdict;
  verdict.verified = true;
  verdict.played = true;
  verdict.seed = seed;
  verdict.frames = frames;
  verdict.checksum = checksum;
  verdict.score = score;
  verdict.level = 3;
  return verdict;
}

TEST_P(BoardStoreTest, ARunVerifiedAgainIsRejectedNamingTheFirstAndKeepsNoBytes) {
  const struct {
    const char* id;
    RunVerdict verdict;
    const char* status;
    const char* reason;
  } cases[] = {
      {"a1", Played(7, 900, "00ff00ff00ff00ff", 500), "verified", ""},
      {"b2", Played(7, 900, "00ff00ff00ff00ff", 500), "rejected", "the same run as a1"},
      {"c3", Played(8, 900, "00ff00ff00ff00ff", 500), "verified", ""},  // another seed
      {"d4", Played(7, 901, "00ff00ff00ff00ff", 500), "verified", ""},  // other frames
      {"e5", Played(7, 900, "00ff00ff00ff00fe", 500), "verified", ""},  // another end
      {"f6", Played(8, 900, "00ff00ff00ff00ff", 500), "rejected", "the same run as c3"},
  };
  for (const auto& each : cases) Add(each.id, "ann");
  // A run keeps its sender only while it waits for its verdict.
  auto waiting = static_cast<int64_t>(std::size(cases));
  for (const auto& each : cases) {
    SCOPED_TRACE(each.id);
    Verify(each.id, each.verdict);
    EXPECT_EQ(RunsWithASender(database), --waiting);
    const auto run = store->FindRun(each.id);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->status, each.status);
    EXPECT_EQ(run->reason, each.reason);
    const auto replay = store->FindReplay(each.id);
    ASSERT_TRUE(replay.has_value());
    EXPECT_EQ(*replay,
              std::string(each.status) == "verified" ? "replay of " + std::string(each.id) : "");
  }
}

// Two workers play a run and its copy at once, and the copy ends first: the
// run sent first still keeps its place, and the copy loses it and its bytes.
TEST_P(BoardStoreTest, TheRunSentFirstKeepsItsPlaceWhicheverCopyEndsFirst) {
  Add("sent-first", "ann");
  Add("copy", "eve");
  ASSERT_EQ(store->ClaimRun("here", ++now, 0)->id, "sent-first");
  ASSERT_EQ(store->ClaimRun("here", ++now, 0)->id, "copy");
  const RunVerdict played = Played(7, 900, "00ff00ff00ff00ff", 500);
  EXPECT_TRUE(store->FinishRun("copy", played).verified);
  EXPECT_TRUE(store->FinishRun("sent-first", played).verified);
  const struct {
    const char* id;
    const char* status;
    const char* reason;
    const char* replay;
  } cases[] = {
      {"sent-first", "verified", "", "replay of sent-first"},
      {"copy", "rejected", "the same run as sent-first", ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.id);
    const auto run = store->FindRun(each.id);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->status, each.status);
    EXPECT_EQ(run->reason, each.reason);
    EXPECT_EQ(store->FindReplay(each.id).value_or("missing"), each.replay);
  }
}

TEST_P(BoardStoreTest, TheTopListHoldsEachNamesBestRunOnce) {
  const struct {
    const char* id;
    const char* name;
    int64_t score;
  } runs[] = {{"a1", "ann", 500}, {"b2", "bob", 700}, {"c3", "ann", 900},
              {"d4", "ann", 900}, {"e5", "Ann", 100}, {"f6", "bob", 300}};
  int seed = 0;
  for (const auto& run : runs) Add(run.id, run.name);
  for (const auto& run : runs) Verify(run.id, Played(++seed, 100, "0123456789abcdef", run.score));
  const auto best = store->BestRuns(10);
  std::vector<std::string> ids;
  for (const RunRecord& run : best) ids.push_back(run.id);
  // ann's first 900, bob's 700, Ann (another name) last.
  EXPECT_EQ(ids, (std::vector<std::string>{"c3", "b2", "e5"}));
  EXPECT_EQ(store->BestRuns(1).size(), 1u);
  // Every run is still there on its own.
  EXPECT_EQ(store->FindRun("d4")->status, "verified");
}

TEST_P(BoardStoreTest, TwoConnectionsClaimingAtOnceNeverTakeTheSameRun) {
  constexpr int Runs = 120;
  for (int i = 0; i < Runs; ++i) Add("run" + std::to_string(1000 + i), "ann");
  std::mutex lock;
  std::vector<std::string> claimed;
  std::vector<std::thread> claimers;
  for (const char* instance : {"one", "two"}) {
    claimers.emplace_back([&, instance] {
      const auto own = OpenStore(database);
      while (const auto run = own->ClaimRun(instance, 5000, 0)) {
        const std::lock_guard<std::mutex> hold(lock);
        claimed.push_back(run->id);
      }
    });
  }
  for (std::thread& claimer : claimers) claimer.join();
  const std::set<std::string> distinct(claimed.begin(), claimed.end());
  EXPECT_EQ(claimed.size(), distinct.size()) << "a run was claimed twice";
  EXPECT_EQ(distinct.size(), static_cast<size_t>(Runs));
}

// Boards sharing a database take from one sender's budget at once: together
// they never spend more runs than the bucket held and refilled meanwhile.
TEST_P(BoardStoreTest, TwoConnectionsTakingOneBudgetAtOnceNeverSpendTheSameTokens) {
  const BudgetAmounts full{20, 1000, 1000};
  const auto start = std::chrono::steady_clock::now();
  std::atomic<int> taken{0};
  std::vector<std::thread> takers;
  for (int taker = 0; taker < 2; ++taker) {
    takers.emplace_back([&] {
      const auto own = OpenStore(database);
      for (int i = 0; i < 40; ++i)
        if (!own->TakeBudget("a sender", {1, 0, 0}, full)) ++taken;
    });
  }
  for (std::thread& taker : takers) taker.join();
  // Twenty runs a minute: one more for every three seconds the takers took.
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(taken, 20);
  EXPECT_LE(taken, 20 + elapsed / std::chrono::seconds(3));
  // Another sender's budget is its own, and both boards hash with one secret.
  EXPECT_FALSE(store->TakeBudget("another sender", {1, 0, 0}, full).has_value());
  EXPECT_EQ(OpenStore(database)->BudgetSecret("made later"), store->BudgetSecret("made first"));
}

TEST_P(BoardStoreTest, RunsGivenBackByTheBoardsFaultEndUnverifiedAndCanBeRetried) {
  Add("a1", "ann");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    const auto claimed = store->ClaimRun("here", ++now, 0);
    ASSERT_TRUE(claimed.has_value());
    store->ReturnRun("a1", "the verifier was killed by signal 9", 3);
    EXPECT_EQ(store->FindRun("a1")->status, attempt < 3 ? "queued" : "unverified");
  }
  EXPECT_EQ(store->FindRun("a1")->reason,
            "could not be verified: the verifier was killed by signal 9");
  EXPECT_FALSE(store->ClaimRun("here", ++now, 0).has_value());
  EXPECT_EQ(store->RetryUnverified(), 1);
  Verify("a1", Played(1, 100, "0123456789abcdef", 10));
  EXPECT_EQ(store->FindRun("a1")->status, "verified");
}

TEST_P(BoardStoreTest, AnInstanceTakesBackItsOwnClaimsAndNoOtherFreshOne) {
  for (const char* id : {"a1", "b2", "c3"}) Add(id, "ann");
  ASSERT_EQ(store->ClaimRun("here", now, 0)->id, "a1");
  ASSERT_EQ(store->ClaimRun("there", now, 0)->id, "b2");
  ASSERT_EQ(store->ClaimRun("here", now, 0)->id, "c3");
  // c3 is still being played here.
  store->ReturnClaims("here", {"c3"});
  EXPECT_EQ(store->FindRun("a1")->status, "queued");
  EXPECT_EQ(store->FindRun("b2")->status, "running");
  EXPECT_EQ(store->FindRun("c3")->status, "running");
  // Another instance's claim is taken over only once it is stale.
  EXPECT_EQ(store->ClaimRun("here", now + 10, now - 1)->id, "a1");
  EXPECT_FALSE(store->ClaimRun("here", now + 10, now - 1).has_value());
  EXPECT_EQ(store->ClaimRun("here", now + 10, now + 1)->id, "b2");
}

INSTANTIATE_TEST_SUITE_P(Databases, BoardStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
