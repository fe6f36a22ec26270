import { spawn } from 'node:child_process'
import { openSync, closeSync } from 'node:fs'
import { readFile, stat, writeFile } from 'node:fs/promises'
import { connect } from 'node:net'
import { join } from 'node:path'
import { SERVICE_BIN, SERVICE_PORT } from './environment'

// The suite's one local service may be stopped and started again by a test (to cut a save in
// half), so whoever started it last writes down how to reach it. The global setup and the test
// workers are different processes: they share only this file and the environment the setup set.

/** Set by the global setup: the JSON file describing the service that is running now. */
export const SERVICE_STATE_VARIABLE = 'VELMORIA_E2E_SERVICE_STATE'

export interface ServiceState {
  /** Leader of the service's own process group; 0 while it is stopped. */
  pid: number
  bin: string
  args: string[]
  dataDir: string
  /** Standard output and error of every start, appended. */
  logFile: string
}

// An idle keep-alive connection from the browser holds a worker until its 5 s timeout runs out.
const STOP_GRACE_MS = 10_000
const START_TIMEOUT_MS = 20_000

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

function statePath(): string {
  const path = process.env[SERVICE_STATE_VARIABLE]
  if (!path) throw new Error(`${SERVICE_STATE_VARIABLE} is not set: the global setup did not run`)
  return path
}

export async function readServiceState(path = statePath()): Promise<ServiceState> {
  return JSON.parse(await readFile(path, 'utf8')) as ServiceState
}

async function writeServiceState(state: ServiceState, path = statePath()): Promise<void> {
  await writeFile(path, JSON.stringify(state, null, 2))
}

/** A zombie has stopped serving; only its parent can reap it, so it counts as gone. */
async function processAlive(pid: number): Promise<boolean> {
  try {
    const fields = await readFile(`/proc/${pid}/stat`, 'utf8')
    return !/^\d+ \(.*\) Z/.test(fields)
  } catch {
    return false
  }
}

function portAnswers(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect({ host: '127.0.0.1', port })
    socket.once('connect', () => {
      socket.destroy()
      resolve(true)
    })
    socket.once('error', () => resolve(false))
  })
}

function signalGroup(pid: number, signal: NodeJS.Signals): boolean {
  try {
    process.kill(-pid, signal)
    return true
  } catch {
    return false
  }
}

async function logTail(logFile: string, from: number): Promise<string> {
  const text = await readFile(logFile, 'utf8').catch(() => '')
  return text.slice(from)
}

/**
 * Starts the service as its own process group, with its output going to the log file rather
 * than a pipe: a test worker that restarted it may exit long before the service does.
 */
export async function launchService(state: Omit<ServiceState, 'pid'>, path?: string): Promise<ServiceState> {
  const offset = await stat(state.logFile).then(
    (s) => s.size,
    () => 0,
  )
  const log = openSync(state.logFile, 'a')
  const child = (() => {
    try {
      return spawn(state.bin, state.args, { stdio: ['ignore', log, log], detached: true })
    } finally {
      closeSync(log)
    }
  })()
  child.unref()
  let exited: number | null | undefined
  child.once('exit', (code) => (exited = code))
  const started: ServiceState = { ...state, pid: child.pid ?? 0 }
  if (!started.pid) throw new Error(`${state.bin} could not be started`)
  // Written before waiting, so a teardown after a failed start still finds the process.
  await writeServiceState(started, path)

  const deadline = Date.now() + START_TIMEOUT_MS
  for (;;) {
    const output = await logTail(state.logFile, offset)
    if (/listening on/.test(output)) return started
    if (exited !== undefined) {
      // Exit code 3: the port is taken, e.g. by another program that took it while ours was stopped.
      const why = exited === 3 ? `port ${SERVICE_PORT} is taken by another program` : `exited with ${exited}`
      throw new Error(`velmoria-service could not start: ${why}:\n${output}`)
    }
    if (Date.now() > deadline) {
      throw new Error(`velmoria-service did not start within ${START_TIMEOUT_MS} ms:\n${output}`)
    }
    await pause(50)
  }
}

/**
 * Stops the service that is running now: SIGTERM to its process group, then waits until the
 * process is gone and nothing answers on its port (SIGKILL if it does not go in time).
 */
export async function stopService(path?: string): Promise<void> {
  const state = await readServiceState(path)
  if (state.pid && signalGroup(state.pid, 'SIGTERM')) {
    const deadline = Date.now() + STOP_GRACE_MS
    let killed = false
    while (await processAlive(state.pid)) {
      if (Date.now() > deadline + (killed ? STOP_GRACE_MS : 0)) {
        if (killed) throw new Error(`velmoria-service ${state.pid} survived SIGKILL`)
        signalGroup(state.pid, 'SIGKILL')
        killed = true
      }
      await pause(25)
    }
  }
  await writeServiceState({ ...state, pid: 0 }, path)
  const deadline = Date.now() + STOP_GRACE_MS
  while (await portAnswers(SERVICE_PORT)) {
    if (Date.now() > deadline) throw new Error(`port ${SERVICE_PORT} still answers after the service stopped`)
    await pause(25)
  }
}

/** Starts the service again with the same program, port and data folder it had before. */
export async function restartService(path?: string): Promise<ServiceState> {
  const state = await readServiceState(path)
  if (state.pid && (await processAlive(state.pid))) {
    throw new Error(`velmoria-service is still running as ${state.pid}`)
  }
  return launchService(state, path)
}

/** What the global setup starts: the service on the suite's port with a fresh data folder. */
export function serviceLaunch(dataDir: string): Omit<ServiceState, 'pid'> {
  return {
    bin: SERVICE_BIN,
    args: ['--port', String(SERVICE_PORT), '--data-dir', dataDir],
    dataDir,
    logFile: join(dataDir, 'service.log'),
  }
}
