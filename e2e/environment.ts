import { resolve } from 'node:path'

/** Where the suite finds the programs it runs and the addresses it uses. */
export const REPO_ROOT = resolve(__dirname, '..')
export const CLIENT_DIR = resolve(REPO_ROOT, 'client')
export const SERVICE_BIN =
  process.env.VELMORIA_SERVICE_BIN ?? resolve(REPO_ROOT, 'build/bin/velmoria-service')
export const SERVICE_PORT = 3000
export const SERVICE_ORIGIN = `http://127.0.0.1:${SERVICE_PORT}`
export const API_BASE = `${SERVICE_ORIGIN}/api`
export const CLIENT_ORIGIN = 'http://127.0.0.1:4173'
/** Set by the global setup: the service's fresh data folder for this run. */
export const DATA_DIR_VARIABLE = 'VELMORIA_E2E_DATA_DIR'
