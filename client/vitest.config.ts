import { availableParallelism } from 'node:os'
import { defineConfig, mergeConfig } from 'vitest/config'
import viteConfig from './vite.config.ts'

// One worker per core, up to eight: past that the workers mostly wait on each other and the
// jsdom start-up of each file, and a big machine gains nothing. The suite's result never depends
// on the count (no test waits a fixed time for work), so this is only about speed.
const WORKERS = Math.max(1, Math.min(availableParallelism(), 8))

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: 'jsdom',
      maxWorkers: WORKERS,
      // Generous limits: a loaded machine makes work slower, not wrong.
      testTimeout: 30_000,
      hookTimeout: 30_000,
      include: ['**/*.test.ts'],
      setupFiles: ['./testing/setup.ts'],
      exclude: ['node_modules/**', 'dist/**'],
      restoreMocks: true,
      unstubGlobals: true,
    },
  }),
)
