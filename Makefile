# The two commands of the README: `make run` and `make test`.
# Everything else here is a step they are made of.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DVELMORIA_WERROR=ON
endif

.PHONY: run test build deps client configure test-cpp test-client test-e2e lint bench clean

deps:
	@scripts/install-deps.sh

client: deps
	cd client && npm run build

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: client configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run-app.sh

test: build
	$(MAKE) --no-print-directory test-cpp test-client test-e2e

test-cpp:
	scripts/with-display.sh scripts/with-postgres.sh ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-client:
	cd client && npm run lint && npm run typecheck && npm test

test-e2e:
	cd e2e && npx playwright test

bench: build
	scripts/run-benchmarks.sh

clean:
	rm -rf $(BUILD_DIR) client/dist
