-- Each sender's budget, kept where every board on the database counts it:
-- three token buckets under the sender's keyed hash (never the address),
-- refilled from the time they were last touched (milliseconds since 1970).
-- A bucket untouched for an hour is full again and its row is deleted.
CREATE TABLE budgets (
  sender TEXT PRIMARY KEY,
  runs DOUBLE PRECISION NOT NULL,
  frames DOUBLE PRECISION NOT NULL,
  bytes DOUBLE PRECISION NOT NULL,
  updated BIGINT NOT NULL
);
CREATE INDEX budgets_updated ON budgets (updated);
-- The secret keying the senders' hashes: one row, made by the first board.
CREATE TABLE budget_secret (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  secret TEXT NOT NULL
);
-- The secret outlives any board now, so a run's sender is kept only while
-- the run waits for its verdict, which is all the queue needs it for.
UPDATE runs SET sender = NULL WHERE status IN ('verified', 'rejected');
