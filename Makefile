# The front door: `make play` and `make test` set up a fresh Debian 12 machine themselves.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SETUP_STAMP := build/.setup-done

.PHONY: setup play test test-asan bench build-release build-dev format check-format clean

$(SETUP_STAMP): tools/setup.sh
	bash tools/setup.sh
	@mkdir -p build && touch $(SETUP_STAMP)

setup: $(SETUP_STAMP)

build-release: $(SETUP_STAMP)
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-dev: $(SETUP_STAMP)
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

play: build-release
	./build/release/app/errand $(ARGS)

test: build-dev
	ctest --preset dev -j $(JOBS)

test-asan: $(SETUP_STAMP)
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build-release
	./build/release/bench/errand_bench $(BENCH_ARGS)

format:
	find engine game app tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

check-format:
	find engine game app tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
