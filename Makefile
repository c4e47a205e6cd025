# The front door: `make play` and `make test` set up a fresh Debian 12 machine themselves.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SETUP_STAMP := build/.setup-done

PACKAGE_STAMP := build/.setup-package-done

.PHONY: setup package play test test-asan fuzz fuzz-build bench build-release build-dev format check-format tidy clean content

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

$(PACKAGE_STAMP): tools/setup_package.sh $(SETUP_STAMP)
	bash tools/setup_package.sh
	@touch $(PACKAGE_STAMP)

# The release as a Debian package, build/package/errand_VERSION_ARCH.deb.
package: $(PACKAGE_STAMP)
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	cd build/package && cpack -G DEB
	@ls build/package/errand_*.deb

play: build-release
	./build/release/app/errand $(ARGS)

test: build-dev
	ctest --preset dev -j $(JOBS)

test-asan: $(SETUP_STAMP)
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Every reader of outside input under libFuzzer (clang), a short fixed time
# each; new inputs go to build/fuzz, the seeds in fuzz/corpus stay as they are.
# A failed allocation returns null as it does in play (the decoders then
# refuse the file); undefined behaviour stops the run like a crash. The font
# harness starts from the system's font, which is not ours to ship.
FUZZ_SECONDS ?= 12
FUZZ_HARNESSES ?= scene anim catalogue script png sound prefs navmesh news http bindings captions font
FUZZ_ENV := ASAN_OPTIONS=allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
FUZZ_FONT := /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
fuzz-build: $(SETUP_STAMP)
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DERRAND_FUZZ=ON -DERRAND_TESTS=OFF -DERRAND_BENCH=OFF
	cmake --build build/fuzz -j $(JOBS) --target fuzz_harnesses
	mkdir -p build/fuzz/seeds-font && { printf '\030'; cat $(FUZZ_FONT); } > build/fuzz/seeds-font/dejavu

fuzz: fuzz-build
	for f in $(FUZZ_HARNESSES); do \
	  case $$f in png|sound) len=32768 ;; navmesh) len=65536 ;; font) len=1048576 ;; *) len=4096 ;; esac; \
	  seeds=fuzz/corpus/$$f; [ $$f = font ] && seeds=build/fuzz/seeds-font; \
	  mkdir -p build/fuzz/corpus-$$f && \
	  $(FUZZ_ENV) build/fuzz/fuzz/$${f}_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -max_len=$$len \
	    -artifact_prefix=build/fuzz/$$f- -print_final_stats=1 build/fuzz/corpus-$$f $$seeds || exit 1; \
	done

# clang-tidy on the C++ files the last commit changed.
tidy: build-dev
	tools/tidy_changed.sh build/dev

# The texture sets, the models and the baked light, made again by the game's own tools
# (tools/textures, tools/models, the baker); their outputs are committed, so neither
# play nor test needs Blender. Debian's Python, which has numpy and Pillow.
PYTHON ?= /usr/bin/python3
content:
	bash tools/content_tools.sh
	$(PYTHON) tools/textures/make_pbr.py
	blender -b --factory-startup --python tools/models/build_props.py
	blender -b --factory-startup --python tools/models/build_street_props.py
	blender -b --factory-startup --python tools/models/build_basement_props.py
	blender -b --factory-startup --python tools/models/build_pickups.py
	blender -b --factory-startup --python tools/models/build_creature.py
	# The light is baked last, over the scenes as the models and textures left them.
	bash tools/bake_lighting.sh

bench: build-release
	./build/release/bench/errand_bench $(BENCH_ARGS)

format:
	find engine game app tests bench fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format -i

check-format:
	find engine game app tests bench fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
