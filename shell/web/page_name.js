// A player's name for the best-scores board, counted as the board counts it
// (board.js sends it; the browser test tries hostile names against it).
(function () {
  'use strict';
  if (typeof document === 'undefined') return;
  // A name as the board counts it: NFC, without white space around it, 1 to
  // 16 characters as a reader sees them, and none that does not show.
  const MaxNameLength = 16;
  const Unseen = /[\p{Cc}\p{Cf}\p{Co}\p{Cn}\p{Cs}\p{Zl}\p{Zp}]/u;
  const segmenter =
    typeof Intl !== 'undefined' && Intl.Segmenter ? new Intl.Segmenter('en', { granularity: 'grapheme' }) : null;
  function checkName(typed) {
    const name = typed.normalize('NFC').replace(/^\p{White_Space}+|\p{White_Space}+$/gu, '');
    const length = segmenter ? [...segmenter.segment(name)].length : [...name].length;
    if (length < 1 || length > MaxNameLength) return { error: 'a name is 1 to ' + MaxNameLength + ' characters' };
    if (Unseen.test(name)) return { error: 'a name holds only characters that show' };
    return { name };
  }
  Module.page.checkBoardName = checkName;
})();
