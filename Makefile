# The two commands of the README: `make run` and `make test`.
# Everything else here is a step they are made of.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
ifeq ($(CI),true)
# CI builds once from nothing and only runs the tests: optimised code without debug information,
# and no benchmark programs.
BUILD_TYPE = Release
CMAKE_FLAGS += -DVELMORIA_WERROR=ON -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
CMAKE_FLAGS += -DVELMORIA_BUILD_BENCH=OFF
else
CMAKE_FLAGS += -DVELMORIA_BUILD_BENCH=ON
endif

.PHONY: run test build deps client configure test-cpp test-client client-lint client-typecheck test-e2e lint bench clean

deps:
	@scripts/install-deps.sh

client: deps
	cd client && npm run build

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: client configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run-app.sh

test: build
	$(MAKE) --no-print-directory test-cpp test-client test-e2e

test-cpp:
	scripts/with-display.sh scripts/with-postgres.sh ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-client:
	$(MAKE) --no-print-directory -j 2 --output-sync=target client-lint client-typecheck
	cd client && npm test

# Each is a single process, so the two share the machine's cores.
client-lint:
	cd client && npm run lint

client-typecheck:
	cd client && npm run typecheck

test-e2e:
	cd e2e && npx playwright test

bench: build
	scripts/run-benchmarks.sh

clean:
	rm -rf $(BUILD_DIR) client/dist
