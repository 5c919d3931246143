/*
 * Each worker thread repeats claim, play and write: it takes a run from the store, passes its
 * replay to VerifyRun and writes the verdict, or gives the run back when the playback was not
 * judged. The workers share one WorkQueue, which wakes them, lists the runs they hold and carries
 * the metrics counters, while each opens a store of its own. An exception drops that store; the
 * next turn opens another and first writes any outcome still waiting. StartWorkers checks the
 * verifier and puts old claims back before any thread can claim.
 */
#include "board/verify_workers.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "board/store.h"

namespace {

// Wall-clock time, because claim times are compared across processes and restarts, which a steady
// clock does not allow.
int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// What a worker has to write: a verdict, or a run to give back.
struct Outcome {
  std::string id;
  Verification ended;
};

// Counting comes after the store call, so a call that throws leaves the counters alone and the
// later retry counts the run once.
void Write(Store& store, const WorkOptions& options, const Outcome& outcome,
           PlaybackCounts& counts) {
  if (outcome.ended.judged) {
    const RunVerdict written = store.FinishRun(outcome.id, outcome.ended.verdict);
    counts.Count(outcome.ended, &written);
  } else {
    std::fprintf(stderr, "ferrow-board: run %s goes back to the queue: %s\n", outcome.id.c_str(),
                 outcome.ended.fault.c_str());
    store.ReturnRun(outcome.id, outcome.ended.fault, options.maxAttempts);
    counts.Count(outcome.ended, nullptr);
  }
}

// A handful of kinds, so that the metrics keep a few series whatever the
// reasons say.
std::string RejectionKind(const std::string& reason) {
  // The first match wins, so the order matters: a reason holding both "desynchronised" and
  // "version" is counted as desynchronised. The words must stay in step with the reason texts;
  // whatever matches none ends up as "unreadable".
  const auto has = [&](std::string_view words) { return reason.find(words) != std::string::npos; };
  if (has("the same run as")) return "same_run";
  if (has("desynchronised")) return "desynchronised";
  if (has("longer to play")) return "too_long";
  if (has("before its game over")) return "cut_short";
  if (has("version")) return "other_version";
  return "unreadable";
}

}  // namespace

void PlaybackCounts::Count(const Verification& ended, const RunVerdict* written) {
  const std::lock_guard<std::mutex> hold(lock);
  cpuSeconds += ended.cpuSeconds;
  if (written == nullptr) {
    ++givenBack;
  } else {
    ++verdicts[written->verified ? "verified" : RejectionKind(written->reason)];
  }
}

std::string PlaybackCounts::Text() {
  const std::lock_guard<std::mutex> hold(lock);
  std::string text =
      "# HELP ferrow_board_verdicts_total Runs played and judged: verified, or rejected by the "
      "kind of reason.\n"
      "# TYPE ferrow_board_verdicts_total counter\n";
  for (const auto& [kind, count] : verdicts) {
    const std::string status = kind == "verified" ? "verified" : "rejected";
    // Verified runs carry no reason label. Three runs that took too long give
    // {status="rejected",reason="too_long"} 3. The kinds are fixed words, so they need no
    // escaping.
    const std::string reason = kind == "verified" ? "" : ",reason=\"" + kind + "\"";
    text += "ferrow_board_verdicts_total{status=\"" + status + "\"" + reason + "} " +
            std::to_string(count) + "\n";
  }
  text +=
      "# HELP ferrow_board_playbacks_given_back_total Playbacks ended by the board's own fault "
      "(the run went back to the queue).\n"
      "# TYPE ferrow_board_playbacks_given_back_total counter\n"
      "ferrow_board_playbacks_given_back_total " +
      std::to_string(givenBack) +
      "\n"
      "# HELP ferrow_board_verification_cpu_seconds_total CPU time of the verifiers.\n"
      "# TYPE ferrow_board_verification_cpu_seconds_total counter\n"
      "ferrow_board_verification_cpu_seconds_total " +
      std::to_string(cpuSeconds) + "\n";
  return text;
}

void WorkQueue::Added() {
  {
    const std::lock_guard<std::mutex> hold(lock);
    // Raised under the lock, so a worker cannot miss it between testing the count and going to
    // sleep.
    ++additions;
  }
  added.notify_all();
}

void WorkQueue::Wait(uint64_t& seen) {
  std::unique_lock<std::mutex> hold(lock);
  // Each worker keeps its own seen: with seen 3 and additions 4, a run came while it was busy and
  // it does not sleep at all. The timeout makes it look again for work that nobody announced here,
  // such as a claim grown stale.
  added.wait_for(hold, std::chrono::milliseconds(500), [&] { return additions != seen; });
  seen = additions;
}

void WorkQueue::Hold(const std::string& id) {
  const std::lock_guard<std::mutex> hold(lock);
  held.insert(id);
}

void WorkQueue::Release(const std::string& id) {
  const std::lock_guard<std::mutex> hold(lock);
  const auto at = held.find(id);
  // Erases one entry through the iterator; erasing by value would drop every equal id from the
  // multiset.
  if (at != held.end()) held.erase(at);
}

std::vector<std::string> WorkQueue::Held() {
  const std::lock_guard<std::mutex> hold(lock);
  return {held.begin(), held.end()};
}

void Work(const WorkOptions& options, WorkQueue& queue) {
  std::unique_ptr<Store> store;
  // A verdict played but not yet written: kept until the database takes it.
  std::optional<Outcome> waiting;
  uint64_t seen = 0;
  while (true) {
    try {
      if (!store) {
        store = OpenStore(options.database);
        // A claim this board made whose answer was lost with the connection
        // is held by no worker: back to the queue at once, not when stale.
        const std::lock_guard<std::mutex> claiming(queue.claiming);
        // Holding claiming keeps other workers from standing between ClaimRun and Hold, where
        // their new claim would be missing from Held() and be given back while they play it. The
        // lock order is claiming, then the queue's lock.
        store->ReturnClaims(options.instance, queue.Held());
      }
      // Comes before a new claim, so a finished playback is neither lost nor overwritten by the
      // next one.
      if (waiting) {
        Write(*store, options, *waiting, queue.counts);
        queue.Release(waiting->id);
        waiting.reset();
      }
      std::optional<ClaimedRun> run;
      {
        const std::lock_guard<std::mutex> claiming(queue.claiming);
        const int64_t now = NowMilliseconds();
        // The last argument is the stale limit in milliseconds: with the default 600 seconds,
        // claims from before now - 600000.
        run = store->ClaimRun(options.instance, now, now - options.staleClaimSeconds * 1000);
        if (run) queue.Hold(run->id);
      }
      if (!run) {
        queue.Wait(seen);
        continue;
      }
      // Stored before writing, so if Write throws, the verdict survives into the next turn and the
      // run stays held.
      waiting = Outcome{run->id, VerifyRun(options.verifier, run->replay)};
      Write(*store, options, *waiting, queue.counts);
      queue.Release(waiting->id);
      waiting.reset();
    } catch (const std::exception& failed) {
      std::fprintf(stderr, "ferrow-board: %s\n", failed.what());
      store.reset();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }
}

bool StartWorkers(const WorkOptions& options, WorkQueue& queue, int workers, std::string& reason) {
  if (!CheckVerifier(options.verifier, options.checkRun, reason)) return false;
  try {
    const auto store = OpenStore(options.database);
    if (SeveralBoardsMayShare(options.database)) {
      // Another board's claims stay its own until they grow stale.
      store->ReturnClaims(options.instance, {});
    } else {
      store->RequeueRunning();
    }
  } catch (const std::exception& failed) {
    reason = failed.what();
    return false;
  }
  // The threads are detached and keep references, so options and queue must live as long as the
  // process.
  for (int i = 0; i < workers; ++i) std::thread(Work, std::cref(options), std::ref(queue)).detach();
  return true;
}

int RetryUnverifiedRuns(const std::string& database) {
  try {
    const int64_t queued = OpenStore(database)->RetryUnverified();
    std::printf("ferrow-board: %lld unverified runs queued again\n",
                static_cast<long long>(queued));
    return 0;
  } catch (const std::exception& failed) {
    std::fprintf(stderr, "ferrow-board: %s\n", failed.what());
    return 1;
  }
}
