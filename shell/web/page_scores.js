// The player's ten best, as the game keeps them in score.ini, listed in the
// panel; after each game over the run's score and its place among them, told
// in the panel and to screen readers (a live region).
(function () {
  'use strict';
  if (typeof document === 'undefined') return;
  const ScoreFile = '/save/score.ini';
  const list = document.getElementById('best-scores');
  const runLine = document.getElementById('run-ended');

  // The scores on file, best first: "1st=1234" and so on, one a line.
  function readBest() {
    let text;
    try {
      text = new TextDecoder().decode(FS.readFile(ScoreFile));
    } catch {
      return [];
    }
    const scores = [];
    for (const found of text.matchAll(/^\d+(?:st|nd|rd|th)=(-?\d+)\s*$/gm)) scores.push(Number(found[1]));
    return scores.filter((score) => score > 0).sort((a, b) => b - a);
  }

  function showBest(markScore) {
    const scores = readBest();
    list.replaceChildren();
    let marked = false;
    for (const score of scores) {
      const row = document.createElement('li');
      row.textContent = score.toLocaleString('en');
      if (score === markScore && !marked) {
        row.className = 'this-run';
        marked = true;
      }
      list.appendChild(row);
    }
    if (scores.length === 0) {
      const row = document.createElement('li');
      row.className = 'none';
      row.textContent = 'none yet';
      list.appendChild(row);
    }
    return scores;
  }

  const ordinal = (place) => {
    const tens = place % 100;
    if (tens >= 11 && tens <= 13) return place + 'th';
    return place + ({ 1: 'st', 2: 'nd', 3: 'rd' }[place % 10] || 'th');
  };

  Module.page.whenFilesLoaded.push(() => showBest(null));
  Module.page.showRunEnded = (score) => {
    const scores = showBest(score);
    const place = scores.indexOf(score) + 1;
    const points = score.toLocaleString('en') + (score === 1 ? ' point' : ' points');
    runLine.textContent =
      'Game over: ' +
      points +
      (score > 0 && place > 0 ? ', your ' + ordinal(place) + ' best.' : ', not among your ten best.');
    runLine.hidden = false;
  };
})();
