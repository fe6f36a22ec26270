import { defineConfig, mergeConfig } from 'vitest/config'
import viteConfig from './vite.config.ts'

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: 'jsdom',
      // One worker per core; the default leaves one core idle, which on two cores halves the speed.
      maxWorkers: '100%',
      include: ['**/*.test.ts'],
      exclude: ['node_modules/**', 'dist/**'],
      restoreMocks: true,
      unstubGlobals: true,
    },
  }),
)
