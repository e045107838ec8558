# The two commands of the README.
#   make run   installs what is missing, builds a Release build and the demo game, and starts it
#   make test  installs what is missing, builds a sanitized Debug build and a Release build, and
#              runs every test on each (a fault of memory reuse or optimisation shows only on one)
JOBS ?= $(shell nproc)
RELEASE := build/release
DEBUG := build/debug
# The Release build holds the tests only when make test asks for them, so make run stays short.
RELEASE_TESTS ?= OFF

.PHONY: run test deps release debug demo fuzz clean

deps:
	@scripts/install-deps.sh

release: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQOR_BUILD_TESTS=$(RELEASE_TESTS)
	cmake --build $(RELEASE) -j $(JOBS)

demo: release
	$(RELEASE)/bin/mkdemo demo build/demo

run: demo
	$(RELEASE)/bin/qor build/demo

debug: deps
	cmake -S . -B $(DEBUG) -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON
	cmake --build $(DEBUG) -j $(JOBS)

# Each build's tests start the programs of their own build folder.
test: RELEASE_TESTS := ON
test: debug release
	cd $(DEBUG) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)
	cd $(RELEASE) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# libFuzzer runs of the game-data readers (clang), FUZZ_SECONDS each; then random and mutated
# scripts through the sanitized qor-headless on the demo game for FUZZ_SECONDS, FUZZ_JOBS at a
# time, each run under a time and a memory limit. Findings land in build/fuzz/findings.
FUZZ := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
FUZZ_TARGETS := arc_index huffman abm bmp msk
fuzz: deps debug
	cmake -S fuzz -B $(FUZZ) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ) -j $(JOBS)
	$(FUZZ)/make_seeds $(FUZZ)/seeds
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/corpus/$$t $(FUZZ)/findings/$$t; \
	  echo "fuzz_$$t: $(FUZZ_SECONDS) s"; \
	  $(FUZZ)/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -rss_limit_mb=4096 \
	    -artifact_prefix=$(FUZZ)/findings/$$t/ $(FUZZ)/corpus/$$t $(FUZZ)/seeds/$$t || exit 1; \
	done
	$(DEBUG)/bin/mkdemo demo $(FUZZ)/demo
	ASAN_OPTIONS=detect_leaks=1 $(DEBUG)/bin/script_fuzz --headless $(DEBUG)/bin/qor-headless --base $(FUZZ)/demo \
	  --seconds $(FUZZ_SECONDS) --jobs $(FUZZ_JOBS) --rss-mb 2048 --findings $(FUZZ)/findings/script

clean:
	rm -rf build
