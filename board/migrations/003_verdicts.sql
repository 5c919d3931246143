-- What makes a run the same run again (its seed, frames and the play state's
-- checksum at its end), which board instance holds a claim, and how many
-- playbacks ended by the board's fault. One verified run per same run.
ALTER TABLE runs ADD COLUMN seed BIGINT;
ALTER TABLE runs ADD COLUMN checksum TEXT;
ALTER TABLE runs ADD COLUMN claimed_by TEXT;
ALTER TABLE runs ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0;
CREATE UNIQUE INDEX runs_same_run ON runs (seed, frames, checksum) WHERE status = 'verified';
CREATE INDEX runs_names ON runs (status, name, score);
-- A rejected run keeps its reason, not its bytes.
UPDATE runs SET replay = '' WHERE status = 'rejected';
