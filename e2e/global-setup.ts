import { spawn } from 'node:child_process'
import type { ChildProcess } from 'node:child_process'
import { existsSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { CLIENT_DIR, CLIENT_ORIGIN, DATA_DIR_VARIABLE, SERVICE_BIN } from './environment'
import { SERVICE_STATE_VARIABLE, launchService, serviceLaunch, stopService } from './serviceControl'

function waitForLine(child: ChildProcess, pattern: RegExp, timeoutMs: number, what: string): Promise<void> {
  return new Promise((resolve, reject) => {
    let seen = ''
    const timer = setTimeout(
      () => reject(new Error(`${what} did not start within ${timeoutMs} ms:\n${seen}`)),
      timeoutMs,
    )
    const onData = (chunk: Buffer) => {
      // Tools colour their output under CI too; colour codes would split the address.
      seen += chunk.toString().replace(/\u001b\[[0-9;]*m/g, '')
      if (pattern.test(seen)) {
        clearTimeout(timer)
        resolve()
      }
    }
    child.stdout?.on('data', onData)
    child.stderr?.on('data', (chunk: Buffer) => (seen += chunk.toString()))
    child.once('exit', (code) => {
      clearTimeout(timer)
      reject(new Error(`${what} exited with ${code} before it was ready:\n${seen}`))
    })
  })
}

function stop(child: ChildProcess | undefined): Promise<void> {
  if (!child?.pid || child.exitCode !== null) return Promise.resolve()
  return new Promise((resolve) => {
    const force = setTimeout(() => {
      try {
        process.kill(-child.pid!, 'SIGKILL')
      } catch {
        // Already gone.
      }
    }, 5000)
    child.once('exit', () => {
      clearTimeout(force)
      resolve()
    })
    try {
      // Each child leads its own process group, so its helpers end with it.
      process.kill(-child.pid!, 'SIGTERM')
    } catch {
      clearTimeout(force)
      resolve()
    }
  })
}

/**
 * Starts the local service on a fresh data folder and serves the built client; the function
 * it returns is the global teardown.
 */
export default async function globalSetup(): Promise<() => Promise<void>> {
  if (!existsSync(SERVICE_BIN)) throw new Error(`${SERVICE_BIN} is missing: build velmoria-service first`)
  if (!existsSync(join(CLIENT_DIR, 'dist/index.html')))
    throw new Error('client/dist is missing: build the client first')

  const dataDir = await mkdtemp(join(tmpdir(), 'velmoria-e2e-'))
  process.env[DATA_DIR_VARIABLE] = dataDir
  // Workers inherit this: a test may stop and restart the service, and the teardown must stop
  // whichever process is serving by then.
  const statePath = join(dataDir, 'e2e-service.json')
  process.env[SERVICE_STATE_VARIABLE] = statePath

  let preview: ChildProcess | undefined
  const stopAll = async () => {
    await Promise.all([stop(preview), stopService(statePath).catch(() => undefined)])
  }
  try {
    await launchService(serviceLaunch(dataDir), statePath)
    preview = spawn(
      process.execPath,
      [
        join(CLIENT_DIR, 'node_modules/vite/bin/vite.js'),
        'preview',
        '--port',
        '4173',
        '--strictPort',
        '--host',
        '127.0.0.1',
        // Another developer's preview of the same project must not stop this one.
        '--bypass-lock',
      ],
      {
        cwd: CLIENT_DIR,
        env: { ...process.env, NO_COLOR: '1' },
        stdio: ['ignore', 'pipe', 'pipe'],
        detached: true,
      },
    )
    await waitForLine(preview, new RegExp(CLIENT_ORIGIN.replace(/[.:/]/g, '\\$&')), 30_000, 'vite preview')
  } catch (error) {
    await stopAll()
    throw error
  }

  return async () => {
    try {
      await Promise.all([stop(preview), stopService(statePath)])
    } finally {
      await rm(dataDir, { recursive: true, force: true })
    }
  }
}
