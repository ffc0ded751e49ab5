JOBS ?= $(shell nproc)

.PHONY: build test demo fuzz bench lint format clean packages

build: packages
	cmake --preset release --log-level=WARNING
	cmake --build build -j $(JOBS)

# ONLY=REGEX runs the tests whose names match.
test: packages
	cmake --preset test --log-level=WARNING
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test -j $(JOBS) --output-on-failure $(if $(ONLY),-R '$(ONLY)')

# Shows the stand-in host at work. YVK_BUILD=build/test shows the programs that `make test` built
# instead of building the optimised ones.
demo: $(if $(YVK_BUILD),packages,build)
	@YVK_BUILD='$(or $(YVK_BUILD),build)' scripts/demo

# FUZZ_SECONDS=N runs each fuzz target that long, 0 only over its seeds; ONLY=REGEX picks targets.
FUZZ_SECONDS ?= 60
fuzz: packages
	cmake --preset fuzz --log-level=WARNING
	cmake --build build/fuzz -j $(JOBS) --target fuzzers
	scripts/fuzz build/fuzz $(FUZZ_SECONDS) $(JOBS) '$(ONLY)'

# Measures the optimised programs in the stand-in host: speed, memory, and a day of changes.
# BENCH_DAYS=N lives N days of changes, ten or more.
bench: build
	tests/bench/run

# ONLY=REGEX gives clang-tidy the files whose paths match.
lint: packages
	cmake --preset release --log-level=WARNING
	scripts/lint $(JOBS) '$(ONLY)'

format: packages
	find src sim tests -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build

packages:
	@scripts/install-packages
