// The best-scores board beside the game, when the page was built with one
// (BOARD_URL): its ten best runs, a click on one watches it here, and after a
// game over "submit this run" sends the finished run under a name. The board
// plays each run again itself before its score counts.
(function () {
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
          const row = document.createElement('li');
          const cells = { score: run.score, name: run.name, level: 'level ' + run.level };
          for (const part of Object.keys(cells)) {
            const cell = document.createElement(part === 'name' ? 'bdi' : 'span');
            cell.className = part;
            cell.textContent = cells[part];
            row.appendChild(cell);
          }
          row.title = 'Watch this run';
          row.addEventListener('click', () => {
            const replay = boardUrl + '/api/runs/' + run.id + '/replay';
            window.location.search = '?replay=' + encodeURIComponent(replay);
          });
          list.appendChild(row);
        }
        if (top.runs.length === 0) list.textContent = 'No runs yet.';
      })
      .catch(() => { list.textContent = 'The board does not answer.'; });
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
      .catch(() => { status.textContent = 'The board does not answer.'; });
  }

  let finishedRun = null;
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (!finishedRun) return;
    const run = finishedRun;
    finishedRun = null;
    form.querySelector('button').disabled = true;
    status.textContent = 'sending…';
    fetch(boardUrl + '/api/runs?name=' + encodeURIComponent(nameField.value), {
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
  // Keys typed into the name are the form's, not the game's.
  nameField.addEventListener('keydown', (event) => event.stopPropagation());
  nameField.addEventListener('keyup', (event) => event.stopPropagation());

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
