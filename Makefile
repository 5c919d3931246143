# make       set up and build everything
# make run   set up, build and start the game in a window
# make test  set up, build and run every test
# make deb   set up, build and make the Debian package ferrow_<version>_<arch>.deb here
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup build run test deb clean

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

deb: build
	@sh packaging/deb/make_deb.sh $(BUILD) .

clean:
	rm -rf $(BUILD)
