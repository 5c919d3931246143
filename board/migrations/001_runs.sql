-- Every submitted run: its replay, its place in the queue and, once played,
-- what the board's own playback of it ended with. Times are milliseconds
-- since 1970 (UTC). No address of a sender is kept.
CREATE TABLE runs (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  status TEXT NOT NULL,
  submitted BIGINT NOT NULL,
  claimed BIGINT,
  score BIGINT,
  level BIGINT,
  frames BIGINT,
  reason TEXT,
  replay BYTEA NOT NULL
);
CREATE INDEX runs_queue ON runs (status, submitted);
CREATE INDEX runs_best ON runs (status, score);
