-- The queue is fair between senders: a run records who sent it only as a
-- hash keyed by a secret its board made at start (forgotten when that board
-- stops), and a verifier takes first the queued run whose sender has the
-- fewest runs being played.
ALTER TABLE runs ADD COLUMN sender TEXT;
CREATE INDEX runs_sender ON runs (sender, status);
