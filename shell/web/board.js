// The best-scores board beside the game, when the page was built with one
// (BOARD_URL): its ten best runs, a click on one watches it here, and after a
// game over "submit this run" sends the finished run under a name. The board
// plays each run again itself before its score counts.
(function () {
  'use strict';
  if (typeof document === 'undefined') return;
  const boardUrl = typeof ferrowBoardUrl === 'string' ? ferrowBoardUrl.replace(/\/+$/, '') : '';
  const section = document.getElementById('board');
  if (!boardUrl || !section) return;
  const list = document.getElementById('board-top');
  const form = document.getElementById('board-submit');
  const nameField = document.getElementById('board-name');
  const status = document.getElementById('board-status');
  section.hidden = false;

  function showTop() {
    fetch(boardUrl + '/api/top?limit=10')
      .then((answer) => answer.json())
      .then((top) => {
        list.replaceChildren();
        for (const run of top.runs) {
          // Each row a link that watches the run here; the name as the
          // player wrote it, isolated from the text around it.
          const row = document.createElement('li');
          const link = document.createElement('a');
          link.href = '?replay=' + encodeURIComponent(boardUrl + '/api/runs/' + run.id + '/replay');
          const cells = { score: String(run.score), name: String(run.name), level: 'level ' + run.level };
          for (const part of Object.keys(cells)) {
            const cell = document.createElement(part === 'name' ? 'bdi' : 'span');
            cell.className = part;
            cell.textContent = cells[part];
            link.appendChild(cell);
          }
          link.title = 'Watch this run';
          link.setAttribute(
            'aria-label',
            'Watch the run of ' + run.score + ' points, level ' + run.level + ', by ' + run.name,
          );
          row.appendChild(link);
          list.appendChild(row);
        }
        if (top.runs.length === 0) list.textContent = 'No runs yet.';
      })
      .catch(() => {
        list.textContent = 'The board does not answer.';
      });
  }

  // Asks until the board has played the run again.
  function awaitVerdict(id) {
    fetch(boardUrl + '/api/runs/' + id)
      .then((answer) => answer.json())
      .then((run) => {
        if (run.status === 'verified') {
          status.textContent = 'verified: ' + run.score + ' points, level ' + run.level;
          showTop();
        } else if (run.status === 'rejected') {
          status.textContent = 'rejected: ' + run.reason;
        } else {
          setTimeout(() => awaitVerdict(id), 500);
        }
      })
      .catch(() => {
        status.textContent = 'The board does not answer.';
      });
  }

  const checkName = Module.page.checkBoardName;

  let finishedRun = null;
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (!finishedRun) return;
    const checked = checkName(nameField.value);
    if (checked.error) {
      status.textContent = checked.error;
      nameField.setAttribute('aria-invalid', 'true');
      nameField.focus();
      return;
    }
    nameField.removeAttribute('aria-invalid');
    const run = finishedRun;
    finishedRun = null;
    form.querySelector('button').disabled = true;
    status.textContent = 'sending…';
    fetch(boardUrl + '/api/runs?name=' + encodeURIComponent(checked.name), {
      method: 'POST',
      headers: { 'Content-Type': 'application/octet-stream' },
      body: run,
    })
      .then((answer) => answer.json().then((body) => ({ ok: answer.status === 202, body })))
      .then(({ ok, body }) => {
        if (!ok) {
          status.textContent = 'not taken: ' + body.error;
          finishedRun = run;
          form.querySelector('button').disabled = false;
          return;
        }
        status.textContent = 'the board is playing it…';
        awaitVerdict(body.id);
      })
      .catch(() => {
        status.textContent = 'The board does not answer.';
        finishedRun = run;
        form.querySelector('button').disabled = false;
      });
  });

  // page.js hands over each finished run.
  window.ferrowBoard = {
    offerRun(bytes) {
      finishedRun = bytes;
      form.hidden = false;
      form.querySelector('button').disabled = false;
      status.textContent = '';
    },
  };
  showTop();
})();
