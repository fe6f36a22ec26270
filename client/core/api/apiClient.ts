import axios, { AxiosHeaders } from 'axios'
import type { AxiosInstance, AxiosResponse, InternalAxiosRequestConfig, AxiosError } from 'axios'
import { apiEnvironment } from './apiEnvironment'
import { buildApiError } from './errorSanitizer'
import type { ApiEnvelope, ApiRequestConfig, ApiRequestOptions } from './types'
import { TAG_HISTORY_CHANGED_EVENT, TOKEN_EXPIRED_EVENT } from './windowEvents'

export { ApiError, isApiError } from './errorSanitizer'

export const AUTH_TOKEN_KEY = 'auth_token'
export const DEFAULT_TIMEOUT_MS = 10_000

const RECORD_WRITE_PATH = /^\/?records(?:\/(?:\d+|batch|import))?\/?$/
const WRITE_METHODS = new Set(['POST', 'PUT', 'PATCH', 'DELETE'])

function readStoredToken(): string | null {
  try {
    return localStorage.getItem(AUTH_TOKEN_KEY)
  } catch {
    return null
  }
}

function dispatchWindowEvent(name: string): void {
  try {
    window.dispatchEvent(new Event(name))
  } catch {
    // A listener's failure must not turn a finished request into a failed one.
  }
}

/** The request's path relative to its base address, without query or fragment. */
export function relativeRequestPath(url: string | undefined, baseURL: string | undefined): string {
  let path = (url ?? '').split(/[?#]/, 1)[0]
  if (/^https?:\/\//i.test(path)) {
    try {
      path = new URL(path).pathname
      const basePath = baseURL ? new URL(baseURL, 'http://base.invalid').pathname.replace(/\/$/, '') : ''
      if (basePath && path.startsWith(basePath)) path = path.slice(basePath.length)
    } catch {
      return path
    }
  }
  return path
}

export function isRecordWrite(method: string | undefined, path: string): boolean {
  return WRITE_METHODS.has((method ?? '').toUpperCase()) && RECORD_WRITE_PATH.test(path)
}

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

// The base address is fixed when the page loads; changing `api_environment` needs a reload.
const transport = createApiClient(apiEnvironment.getCurrentApiUrl())

function withBody(data: unknown, options: ApiRequestOptions | undefined): ApiRequestOptions | undefined {
  if (typeof FormData !== 'undefined' && data instanceof FormData) {
    return { ...options, headers: { ...options?.headers, 'Content-Type': 'multipart/form-data' } }
  }
  return options
}

async function request<T = unknown>(config: ApiRequestConfig): Promise<ApiEnvelope<T>> {
  const options = withBody(config.data, config)
  const response = await transport.request<ApiEnvelope<T>>({
    method: config.method,
    url: config.url,
    data: config.data,
    params: options?.params,
    headers: options?.headers,
    baseURL: options?.baseURL,
    timeout: options?.timeout,
    signal: options?.signal,
    responseType: options?.responseType,
  })
  return response.data
}

/** The one HTTP/JSON client of the service API. Every method resolves with the reply body. */
export const apiClient = {
  request,
  get<T = unknown>(url: string, options?: ApiRequestOptions) {
    return request<T>({ ...options, method: 'get', url })
  },
  post<T = unknown>(url: string, data?: unknown, options?: ApiRequestOptions) {
    return request<T>({ ...options, method: 'post', url, data })
  },
  put<T = unknown>(url: string, data?: unknown, options?: ApiRequestOptions) {
    return request<T>({ ...options, method: 'put', url, data })
  },
  patch<T = unknown>(url: string, data?: unknown, options?: ApiRequestOptions) {
    return request<T>({ ...options, method: 'patch', url, data })
  },
  /** A DELETE may carry a body: pass it as `data`. */
  delete<T = unknown>(url: string, options?: ApiRequestOptions & { data?: unknown }) {
    return request<T>({ ...options, method: 'delete', url })
  },
}

export type ApiClient = typeof apiClient
