# The two commands of the README.
#   make run   installs what is missing, builds a Release build and the demo game, and starts it
#   make test  installs what is missing, builds a sanitized Debug build and runs every test
JOBS ?= $(shell nproc)
RELEASE := build/release
DEBUG := build/debug

.PHONY: run test deps release debug demo fuzz clean

deps:
	@scripts/install-deps.sh

release: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQOR_BUILD_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

demo: release
	$(RELEASE)/bin/mkdemo demo build/demo

run: demo
	$(RELEASE)/bin/qor build/demo

debug: deps
	cmake -S . -B $(DEBUG) -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON
	cmake --build $(DEBUG) -j $(JOBS)

test: debug
	cd $(DEBUG) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build
