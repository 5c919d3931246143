# make       set up and build everything
# make run   set up, build and start the game in a window
# make test  set up, build and run every test: the desktop's, then the web page's
# make deb   set up, build and make the Debian package ferrow_<version>_<arch>.deb here
# make web      set up and build the game as a web page, into build-web/page/
# make web-run  build the page and serve it on http://127.0.0.1:8080/ (gzip where
#               the browser takes it)
# make web-test build the page, check that it plays the stored replays as the desktop
#               does, frame for frame, and play it in chromium
# make board-run set up, build and serve a best-scores board on http://127.0.0.1:8090/
#               (BOARD_PORT=... for another port), kept in $(BUILD)/board.sqlite
# make web-replay REPLAY=FILE  build the page and play FILE in its game under node,
#               printing the summary line that ferrow --replay FILE --fast prints
BUILD ?= build
JOBS ?= $(shell nproc)
WEB_PORT ?= 8080
BOARD_PORT ?= 8090
BOARD_URL ?=

.PHONY: all setup build run test deb clean web web-run web-test web-replay board-run

all: build

setup:
	@bash scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/game && ./ferrow

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory web-test

board-run: build
	$(BUILD)/game/ferrow-board --port $(BOARD_PORT) --db sqlite:$(BUILD)/board.sqlite

deb: build
	@sh packaging/deb/make_deb.sh $(BUILD) .

web:
	@BUILD=$(BUILD) JOBS=$(JOBS) BOARD_URL=$(BOARD_URL) bash scripts/web/build.sh

web-run: web
	@echo "Open http://127.0.0.1:$(WEB_PORT)/ in a browser (Ctrl+C stops)."
	python3 shell/web/serve.py build-web/page $(WEB_PORT)

web-replay: web
	@test -n "$(REPLAY)" || { echo "usage: make web-replay REPLAY=FILE" >&2; exit 2; }
	@node shell/web/replay_node.js build-web/page "$(REPLAY)"

web-test: build web
	@bash shell/web/test/same_run.sh $(BUILD)/game build-web/page shell/tests/replays
	@FERROW_DESKTOP_GAME=$(BUILD)/game bash shell/web/test/run.sh build-web/page

clean:
	rm -rf $(BUILD) build-web
