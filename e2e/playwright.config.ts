import { defineConfig, devices } from '@playwright/test'
import { CLIENT_ORIGIN } from './environment'

const RESTART_SPEC = '**/record-page-restart.spec.ts'

export default defineConfig({
  testDir: '.',
  testMatch: '**/*.spec.ts',
  // One local service with one data folder serves the whole run.
  workers: 1,
  fullyParallel: false,
  timeout: 30_000,
  expect: { timeout: 5_000 },
  retries: 0,
  reporter: [['list']],
  // Several runs side by side (each in its own network namespace) each keep their own output.
  outputDir: process.env.VELMORIA_E2E_OUTPUT_DIR ?? '../test-results/e2e',
  globalSetup: './global-setup.ts',
  projects: [
    { name: 'main', testIgnore: RESTART_SPEC, teardown: 'service-restart' },
    // Stops and restarts the shared service, so it runs once every other test is done. Bound as
    // the main project's teardown rather than a dependent: a dependent is skipped whenever any
    // main test fails, and these cases must still run.
    { name: 'service-restart', testMatch: RESTART_SPEC },
  ],
  use: {
    ...devices['Desktop Chrome'],
    baseURL: CLIENT_ORIGIN,
    viewport: { width: 1280, height: 800 },
    locale: 'zh-CN',
    timezoneId: 'Asia/Shanghai',
    trace: 'retain-on-failure',
    screenshot: 'only-on-failure',
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
})
