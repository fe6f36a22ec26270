import axios, { AxiosHeaders } from 'axios'
import type { AxiosInstance, AxiosResponse, InternalAxiosRequestConfig, AxiosError } from 'axios'
import { buildApiError } from './errorSanitizer'
import {
  DEFAULT_TIMEOUT_MS,
  dispatchWindowEvent,
  isRecordWrite,
  readStoredToken,
  relativeRequestPath,
} from './requestRules'
import type { ApiEnvelope } from './types'
import { TAG_HISTORY_CHANGED_EVENT, TOKEN_EXPIRED_EVENT } from './windowEvents'

function authorizationOf(config: InternalAxiosRequestConfig | undefined): unknown {
  if (!config?.headers) return undefined
  return AxiosHeaders.from(config.headers).get('Authorization')
}

function attachStoredToken(config: InternalAxiosRequestConfig): InternalAxiosRequestConfig {
  // Read at send time, so a sign-in or account switch takes effect on the very next request.
  const token = readStoredToken()
  if (token && !config.headers.has('Authorization')) {
    config.headers.set('Authorization', `Bearer ${token}`)
  }
  return config
}

function announceRecordWrite(response: AxiosResponse): AxiosResponse {
  const body = response.data as Partial<ApiEnvelope> | undefined
  if (body?.success === true) {
    const path = relativeRequestPath(response.config.url, response.config.baseURL)
    if (isRecordWrite(response.config.method, path)) dispatchWindowEvent(TAG_HISTORY_CHANGED_EVENT)
  }
  return response
}

function rejectSanitised(failure: unknown): Promise<never> {
  const error = failure as Partial<AxiosError> & { message?: unknown }
  const config = error.config as InternalAxiosRequestConfig | undefined
  const status = error.response?.status
  const authorization = authorizationOf(config)
  const storedToken = readStoredToken()
  // Only a refusal of the stored token is an expiry: a 401 for a token pinned by the caller
  // (another account, an API token under test) says nothing about this session.
  if (status === 401 && storedToken && authorization === `Bearer ${storedToken}`) {
    dispatchWindowEvent(TOKEN_EXPIRED_EVENT)
  }
  return Promise.reject(
    buildApiError({
      message: error.message,
      code: error.code,
      canceled: axios.isCancel(failure),
      status,
      data: error.response?.data,
      authorization,
      requestBody: config?.data,
    }),
  )
}

export function createApiClient(baseURL: string): AxiosInstance {
  const instance = axios.create({
    baseURL,
    timeout: DEFAULT_TIMEOUT_MS,
    headers: { 'Content-Type': 'application/json' },
  })
  // Synchronous, so a request leaves when it is made rather than after the page's pending redraw.
  instance.interceptors.request.use(attachStoredToken, undefined, { synchronous: true })
  instance.interceptors.response.use(announceRecordWrite, rejectSanitised)
  return instance
}
